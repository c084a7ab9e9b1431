pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// The tool filter: one chip per filter with the number of units it admits. The chosen chip
// carries the accent (the primary colour under classic).
Item {
    id: bar

    required property AIToolsPagePresenter presenter
    required property AIToolsDress dress

    objectName: "aiToolsView.filterBar"
    implicitHeight: track.implicitHeight
    implicitWidth: track.implicitWidth
    clip: true

    Rectangle {
        id: track
        implicitWidth: chips.implicitWidth + 6
        implicitHeight: chips.implicitHeight + 6
        width: Math.min(implicitWidth, bar.width)
        radius: 9
        color: SkinKit.fade(Skin.palette.panelBackground, 0.55)

        SkinChipRow {
            id: keys
            objectName: "aiToolsView.filterChips"
            x: 3
            y: 3
            implicitWidth: chips.implicitWidth
            implicitHeight: chips.implicitHeight
            count: chipRepeater.count

            Row {
                id: chips
                spacing: 4

                Repeater {
                    id: chipRepeater
                    model: bar.presenter.filterChips
                    delegate: Rectangle {
                        id: chip

                        required property int index
                        required property string chipID
                        required property string icon
                        required property bool iconIsSymbol
                        required property string name
                        required property int count
                        required property bool selected

                        readonly property color foreground: !selected ? Skin.palette.secondaryLabel
                                                          : bar.dress.accentFigures ? Skin.palette.accent : Skin.palette.label

                        objectName: "aiToolsView.chip." + chipID
                        implicitWidth: chipRow.implicitWidth + 18
                        implicitHeight: chipRow.implicitHeight + 12
                        radius: 7
                        color: !selected ? "transparent"
                               : bar.dress.accentFigures ? SkinKit.fade(Skin.palette.accent, 0.12) : SkinKit.fade(Skin.palette.label, 0.06)
                        border.width: selected && bar.dress.accentFigures ? 0.7 : 0
                        border.color: SkinKit.fade(Skin.palette.accent, 0.35)
                        focus: keys.currentIndex === index
                        onSelectedChanged: if (selected) keys.chosenIndex = index
                        Component.onCompleted: if (selected) keys.chosenIndex = index

                        Accessible.role: Accessible.Button
                        Accessible.name: name
                        Accessible.selected: selected
                        Keys.onSpacePressed: bar.presenter.setFilter(chipID)
                        Keys.onReturnPressed: bar.presenter.setFilter(chipID)

                        SkinFocusRing {
                            control: keys
                            current: chip.activeFocus
                        }

                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            SkinSymbol {
                                visible: chip.iconIsSymbol
                                anchors.verticalCenter: parent.verticalCenter
                                width: size
                                height: size
                                size: Skin.style.size.small
                                name: chip.iconIsSymbol ? chip.icon : ""
                                color: chip.foreground
                            }
                            Text {
                                visible: !chip.iconIsSymbol
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.icon
                                textFormat: Text.PlainText
                                font.family: Fonts.mono
                                font.pixelSize: Skin.style.size.small
                                font.bold: true
                                color: chip.foreground
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.name
                                textFormat: Text.PlainText
                                font.family: bar.dress.pageFamily
                                font.pixelSize: Skin.style.size.secondary
                                font.weight: chip.selected ? Font.DemiBold : Font.Normal
                                color: chip.foreground
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.count
                                textFormat: Text.PlainText
                                font.family: Fonts.mono
                                font.pixelSize: Skin.style.size.small
                                color: Skin.palette.secondaryLabel
                            }
                        }

                        MouseArea {
                            anchors.fill: parent
                            onClicked: bar.presenter.setFilter(chip.chipID)
                        }
                    }
                }
            }
        }
    }
}
