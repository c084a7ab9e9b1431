import QtQuick
import QtQuick.Layouts
import Corvane

// A switch row (title, gap, switch) with an optional note under it.
ColumnLayout {
    id: block

    property string title
    property bool checked
    property string note

    signal toggled(bool on)

    spacing: 4

    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        Text {
            text: Texts.t(block.title)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Skin.style.fonts.page
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Skin.palette.label
            Layout.fillWidth: true
        }
        ConsoleSwitch {
            objectName: block.objectName + ".switch"
            checked: block.checked
            label: Texts.t(block.title)
            onToggled: on => block.toggled(on)
        }
    }
    SettingsNote {
        visible: block.note.length > 0
        key: block.note
        Layout.fillWidth: true
    }
}
