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

    // A bar wider than the page scrolls sideways, without indicators.
    Flickable {
        id: scroller
        objectName: "aiToolsView.filterScroll"
        anchors.fill: parent
        contentWidth: track.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        interactive: contentWidth > width
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: track
            implicitWidth: chips.implicitWidth + 6
            implicitHeight: chips.implicitHeight + 6
            width: implicitWidth
            height: implicitHeight

            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.ContinuousRect
                radius: 9
                fills: [SkinKit.fade(Skin.palette.panelBackground, 0.55)]
            }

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
                        delegate: Item {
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
                            focus: keys.currentIndex === index
                            onSelectedChanged: if (selected) keys.chosenIndex = index
                            Component.onCompleted: if (selected) keys.chosenIndex = index

                            Accessible.role: Accessible.Button
                            Accessible.name: name
                            Accessible.selected: selected
                            Keys.onSpacePressed: bar.presenter.setFilter(chipID)
                            Keys.onReturnPressed: bar.presenter.setFilter(chipID)

                            // The outline is centred on the chip's edge, so the surface stands a pixel outside it.
                            SkinSurface {
                                objectName: "aiToolsView.chipBackground"
                                anchors.fill: parent
                                anchors.margins: -1
                                inset: 1
                                visible: chip.selected
                                shape: SkinSurface.ContinuousRect
                                radius: 7
                                fills: [bar.dress.accentFigures ? SkinKit.fade(Skin.palette.accent, 0.12) : SkinKit.fade(Skin.palette.label, 0.06)]
                                stroke: SkinKit.fade(Skin.palette.accent, bar.dress.accentFigures ? 0.35 : 0)
                                strokeWidth: 0.7
                            }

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
}
