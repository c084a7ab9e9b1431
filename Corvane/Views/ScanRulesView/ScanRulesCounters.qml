import QtQuick
import QtQuick.Layouts
import Corvane

// The four console counters: the user's folders, exclusions, switched-off rules and the
// rules of the table.
RowLayout {
    id: counters

    property int custom
    property int excluded
    property int disabled
    property int total

    spacing: 8

    Repeater {
        model: [["CUSTOM", counters.custom], ["EXCLUDE", counters.excluded],
                ["DISABLED", counters.disabled], ["TOTAL", counters.total]]
        delegate: Rectangle {
            id: cell
            required property var modelData
            objectName: "scanRules.counter." + modelData[0]
            radius: 7
            color: SkinKit.fade(Skin.palette.panelBackground, 0.65)
            border.width: 1
            border.color: SkinKit.fade(Skin.palette.accent, 0.18)
            implicitHeight: cellColumn.implicitHeight + 14
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            ColumnLayout {
                id: cellColumn
                x: 10
                y: 7
                spacing: 2
                Text {
                    text: cell.modelData[0]
                    font.family: Fonts.mono
                    font.pixelSize: 9
                    font.bold: true
                    color: Skin.palette.secondaryLabel
                }
                Text {
                    objectName: "scanRules.counter.value"
                    text: String(cell.modelData[1])
                    font.family: Fonts.mono
                    font.pixelSize: 16
                    font.bold: true
                    color: Skin.palette.accent
                }
            }
        }
    }
}
