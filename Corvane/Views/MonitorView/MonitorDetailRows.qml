pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane

// Label and value rows of a monitor module: the label in the secondary colour on the left,
// the value (selectable) on the right.
ColumnLayout {
    id: rowsView

    // Maps {label, value}.
    property var rows: []
    property int fontSize: Skin.style.size.running

    spacing: 8

    Repeater {
        model: rowsView.rows

        RowLayout {
            id: line

            required property var modelData

            spacing: 12
            Layout.fillWidth: true

            Text {
                text: line.modelData.label
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: rowsView.fontSize
                color: Skin.palette.secondaryLabel
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            TextEdit {
                objectName: "monitorDetailRow.value"
                text: line.modelData.value
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                horizontalAlignment: TextEdit.AlignRight
                font.family: Skin.style.fonts.page
                font.pixelSize: rowsView.fontSize
                color: Skin.palette.label
                selectionColor: Skin.palette.accent
            }
        }
    }
}
