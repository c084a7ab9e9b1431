pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The list card: "本地还原点" and one row per snapshot, newest first, a day header above each
// day's newest, joined by a line down the dot column that stops short of each dot.
SkinCard {
    id: card

    property TimeMachinePagePresenter presenter
    property color accent
    property SpotlightDress dress

    objectName: "timeMachineView.timeline"
    cornerRadius: 14
    padding: 18

    // The rows' ids make the content immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0
        Text {
            Layout.bottomMargin: 12
            text: Texts.t("本地还原点")
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.text.headline.size
            font.weight: Skin.style.text.headline.weight
            color: Skin.palette.label
        }
        Repeater {
            model: card.presenter.rows
            delegate: Item {
                id: entry

                required property int index
                required property string snapshotId
                required property string dayText
                required property string timeText
                required property string sizeText
                required property string descriptionText
                required property bool isNewest
                required property bool selected
                readonly property real dotCentre: rowItem.y + 16 + 4.5

                objectName: "timeMachineView.entry." + index
                Layout.fillWidth: true
                implicitHeight: lines.implicitHeight

                // The line: from the row above down to 7 above this dot, and from 7 below it
                // down to the row below.
                Rectangle {
                    visible: entry.index > 0
                    x: 4.5 - 0.7
                    y: 0
                    width: 1.4
                    height: Math.max(0, entry.dotCentre - 7)
                    color: SkinKit.fade(card.accent, 0.32)
                }
                Rectangle {
                    visible: entry.index < card.presenter.rows.count - 1
                    x: 4.5 - 0.7
                    y: entry.dotCentre + 7
                    width: 1.4
                    height: Math.max(0, entry.height - y)
                    color: SkinKit.fade(card.accent, 0.32)
                }

                ColumnLayout {
                    id: lines
                    width: entry.width
                    spacing: 0
                    RowLayout {
                        visible: entry.dayText.length > 0
                        Layout.fillWidth: true
                        Layout.minimumHeight: 28
                        Layout.bottomMargin: 4
                        spacing: 12
                        Item { implicitWidth: 9; implicitHeight: 1 }
                        Text {
                            text: entry.dayText
                            font.family: card.dress.pageFamily
                            font.pixelSize: Skin.style.text.caption.size
                            color: Skin.palette.secondaryLabel
                        }
                        Item { Layout.fillWidth: true }
                    }
                    RowLayout {
                        id: rowItem
                        Layout.fillWidth: true
                        Layout.bottomMargin: 12
                        spacing: 12
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 16
                            implicitWidth: 9
                            implicitHeight: 9
                            radius: 4.5
                            color: SkinKit.fade(card.accent, entry.selected ? 1 : 0.25)
                        }
                        SkinSurface {
                            objectName: "timeMachineView.row." + entry.index
                            Layout.fillWidth: true
                            implicitHeight: rowText.implicitHeight + 24
                            shape: SkinSurface.ContinuousRect
                            radius: 9
                            fills: [entry.selected ? SkinKit.fade(card.accent, 0.12)
                                                   : SkinKit.fade(Skin.palette.panelBackground, 0.5)]
                            Accessible.role: Accessible.Button
                            Accessible.name: entry.timeText
                            Accessible.selected: entry.selected

                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: card.presenter.select(entry.snapshotId)
                            }
                            ColumnLayout {
                                id: rowText
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 5
                                RowLayout {
                                    Layout.fillWidth: true
                                    Text {
                                        text: entry.timeText
                                        font.family: card.dress.pageFamily
                                        font.pixelSize: Skin.style.text.body.size
                                        font.weight: Font.DemiBold
                                        color: Skin.palette.label
                                    }
                                    Item { Layout.fillWidth: true }
                                    Text {
                                        visible: entry.isNewest
                                        text: Texts.t("默认保留")
                                        font.family: card.dress.pageFamily
                                        font.pixelSize: Skin.style.text.caption.size
                                        color: Skin.palette.secondaryLabel
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    // snapper's description is outside text.
                                    Text {
                                        objectName: "timeMachineView.description." + entry.index
                                        Layout.fillWidth: true
                                        elide: Text.ElideRight
                                        textFormat: Text.PlainText
                                        text: entry.descriptionText.length > 0 ? entry.descriptionText
                                                                               : Texts.t("snapper 本地快照")
                                        font.family: card.dress.pageFamily
                                        font.pixelSize: Skin.style.text.caption.size
                                        color: Skin.palette.secondaryLabel
                                    }
                                    Text {
                                        id: size
                                        text: entry.sizeText
                                        // The page's face: its digits are of one width.
                                        font.family: card.dress.pageFamily
                                        font.pixelSize: Skin.style.text.caption.size
                                        color: Skin.palette.secondaryLabel
                                        HoverHandler { id: sizeHover }
                                        SkinToolTip {
                                            visible: sizeHover.hovered
                                            text: Texts.t("快照独占大小，不等于删除后立即释放的空间。")
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
