import QtQuick
import Corvane

// A switch row (title, gap, switch) with an optional note under it. Anchored rather than
// laid out: wrapping texts inside layouts settle late under Qt 6.4.
Item {
    id: block

    property string title
    property bool checked
    property string note
    // Shown under the note while the switch is not available, saying why.
    property string unavailableNote

    signal toggled(bool on)

    implicitWidth: 240
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: block.width
        spacing: 4

        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, toggle.implicitHeight)
            Text {
                id: titleText
                anchors.left: parent.left
                anchors.right: toggle.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.t(block.title)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.emphasis
                font.weight: Font.Medium
                color: Skin.palette.label
            }
            ConsoleSwitch {
                id: toggle
                objectName: block.objectName + ".switch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                height: implicitHeight
                checked: block.checked
                label: Texts.t(block.title)
                onToggled: on => block.toggled(on)
            }
        }
        SettingsNote {
            visible: block.note.length > 0
            width: parent.width
            key: block.note
        }
        SettingsNote {
            objectName: block.objectName + ".unavailable"
            visible: !block.enabled && block.unavailableNote.length > 0
            width: parent.width
            key: block.unavailableNote
            color: Skin.palette.orange
        }
    }
}
