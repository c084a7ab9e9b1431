pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// One operation of the list: status bar, date and status, summary, category chips and the
// days left; tapping it chooses the operation.
SkinCard {
    id: row

    required property string operationId
    required property string dateText
    required property string statusLabel
    required property string statusTone
    required property string summary
    required property var chips
    required property bool daysLeftShown
    required property string daysLeftText
    required property bool daysLeftUrgent
    required property bool selected

    readonly property color statusColor: Skin.palette[statusTone] || Skin.palette.secondaryLabel
    readonly property string pageFont: Skin.style.fonts.page

    signal chosen()

    objectName: "historyOperationRow"
    cornerRadius: 10
    frostedTone: "cool"
    implicitHeight: content.implicitHeight + 20

    Accessible.role: Accessible.ListItem
    Accessible.name: dateText + " " + statusLabel
    Accessible.selected: selected
    Accessible.onPressAction: row.chosen()

    // Its parts are named, so the card builds its content at once; nothing replaces it.
    contentItem: Item { // qmllint disable deferred-property-id
        SkinSurface {
            anchors.fill: parent
            visible: row.selected
            shape: SkinSurface.ContinuousRect
            radius: 10
            fills: [SkinKit.fade(Skin.palette.accent, 0.09)]
        }

        RowLayout {
            id: content
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8

            SkinSurface {
                Layout.preferredWidth: 3
                Layout.fillHeight: true
                shape: SkinSurface.ContinuousRect
                radius: 2
                fills: [row.statusColor]
            }

            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true

                RowLayout {
                    spacing: 6

                    Text {
                        objectName: "historyOperationRow.date"
                        text: row.dateText
                        textFormat: Text.PlainText
                        font.family: row.pageFont
                        font.pixelSize: Skin.style.size.emphasis
                        font.weight: Font.DemiBold
                        color: Skin.palette.label
                    }
                    Rectangle {
                        implicitWidth: status.implicitWidth + 10
                        implicitHeight: status.implicitHeight + 4
                        radius: height / 2
                        color: SkinKit.fade(row.statusColor, 0.12)

                        Text {
                            id: status
                            objectName: "historyOperationRow.status"
                            anchors.centerIn: parent
                            text: row.statusLabel
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.small
                            font.bold: true
                            color: row.statusColor
                        }
                    }
                }

                Text {
                    objectName: "historyOperationRow.summary"
                    text: row.summary
                    textFormat: Text.PlainText
                    font.family: row.pageFont
                    font.pixelSize: Skin.style.size.small
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: Skin.palette.secondaryLabel
                    Layout.fillWidth: true
                }

                Row {
                    spacing: 4

                    Repeater {
                        model: row.chips

                        Rectangle {
                            required property var modelData
                            readonly property color tint: Skin.palette.categoryTint(modelData.category)

                            implicitWidth: chipText.implicitWidth + 10
                            implicitHeight: chipText.implicitHeight + 2
                            radius: height / 2
                            color: SkinKit.fade(tint, 0.1)

                            Text {
                                id: chipText
                                anchors.centerIn: parent
                                text: parent.modelData.title
                                textFormat: Text.PlainText
                                font.family: row.pageFont
                                font.pixelSize: Skin.style.size.small
                                font.weight: Font.Medium
                                color: parent.tint
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "historyOperationRow.daysLeft"
                visible: row.daysLeftShown
                text: row.daysLeftText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.weight: Font.DemiBold
                color: row.daysLeftUrgent ? Skin.palette.orange : Skin.palette.secondaryLabel
                Layout.alignment: Qt.AlignTop
                // A flexible gap of at least 4, spaced on both sides.
                Layout.leftMargin: 4 + content.spacing
            }
        }

        SkinSurface {
            anchors.fill: parent
            visible: row.selected
            shape: SkinSurface.ContinuousRect
            radius: 10
            stroke: SkinKit.fade(Skin.palette.accent, 0.75)
            strokeWidth: 1.5
            strokeInside: true
        }

        TapHandler {
            onTapped: row.chosen()
        }
    }
}
