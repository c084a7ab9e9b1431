pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// The four console counters: the user's folders, exclusions, switched-off rules and the
// rules of the table, in equal shares of the width.
Item {
    id: counters

    property int custom
    property int excluded
    property int disabled
    property int total

    readonly property var cells: [["CUSTOM", custom], ["EXCLUDE", excluded], ["DISABLED", disabled], ["TOTAL", total]]

    implicitWidth: 400
    implicitHeight: 50

    Row {
        id: row
        width: counters.width
        spacing: 8

        Repeater {
            model: 4
            delegate: Item {
                id: cell
                required property int index
                readonly property var entry: counters.cells[index]
                objectName: "scanRules.counter." + entry[0]
                width: (row.width - 3 * row.spacing) / 4
                height: counters.height
                // The line is centred on the cell's outline.
                SkinSurface {
                    anchors.fill: parent
                    anchors.margins: -1
                    inset: 1
                    shape: SkinSurface.ContinuousRect
                    radius: 7
                    fills: [SkinKit.fade(Skin.palette.panelBackground, 0.65)]
                    stroke: SkinKit.fade(Skin.palette.accent, 0.18)
                    strokeWidth: 1
                }
                Column {
                    x: 10
                    y: 7
                    spacing: 2
                    Text {
                        text: cell.entry[0]
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.tag
                        font.bold: true
                        color: Skin.palette.secondaryLabel
                    }
                    Text {
                        objectName: "scanRules.counter.value"
                        text: String(cell.entry[1])
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.display.figureSmall
                        font.bold: true
                        color: Skin.palette.accent
                    }
                }
            }
        }
    }
}
