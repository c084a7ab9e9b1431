import QtQuick
import QtQuick.Templates as T
import Corvane

// The check box of a Trash row: a click anywhere in its frame, label included, asks for the
// other value; `checked` follows the model's selection. The box turns to the accent when on.
T.AbstractButton {
    id: toggle

    property alias label: labelSlot.data

    // The list holds the keyboard focus for its rows.
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    contentItem: Item {}
    background: Item {}

    Row {
        id: row
        anchors.fill: parent
        spacing: 10
        Item {
            width: 18
            height: 34
            anchors.verticalCenter: parent.verticalCenter
            SkinSymbol {
                objectName: "trashRow.checkbox"
                anchors.centerIn: parent
                width: 17
                height: 17
                size: 17
                name: toggle.checked ? "checkmark.square.fill" : "square"
                color: toggle.checked ? Skin.palette.accent : SkinKit.fade(Skin.palette.secondaryLabel, 0.65)
            }
        }
        Item {
            id: labelSlot
            width: parent.width - 28
            height: parent.height
        }
    }
}
