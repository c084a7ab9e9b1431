import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// One leftover row of the detail sheet: under the console skins its index "[R01]" and a
// "[x]"/"[ ]" box, under classic a check symbol; then the kind, the path and the size.
T.AbstractButton {
    id: row

    required property int index
    required property string leftoverId
    required property string kind
    required property string path
    required property string sizeText
    required property bool selected
    property bool console: false
    property bool focused: false

    signal toggled()

    objectName: "uninstallerDetailLeftover." + kind
    focusPolicy: Qt.NoFocus
    implicitHeight: 22
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.name: kind
    onClicked: toggled()
    background: Rectangle {
        color: "transparent"
        border.width: row.focused ? 1 : 0
        border.color: Skin.palette.accent
        radius: 3
    }
    contentItem: Item {}

    RowLayout {
        id: line
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 8
        Text {
            visible: row.console
            text: "[R" + String(row.index + 1).padStart(2, "0") + "]"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.bold: true
            color: SkinKit.fade(Skin.palette.accent, 0.55)
        }
        Text {
            visible: row.console
            text: row.selected ? "[x]" : "[ ]"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.running
            font.bold: true
            color: row.selected ? Skin.palette.accent : Skin.palette.secondaryLabel
        }
        SkinSymbol {
            visible: !row.console
            name: row.selected ? "checkmark.square.fill" : "square"
            width: 14
            height: 14
            size: 14
            color: row.selected ? Skin.palette.accent : Skin.palette.secondaryLabel
        }
        Text {
            text: row.kind
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            elide: Text.ElideRight
            Layout.preferredWidth: 62
        }
        Text {
            text: row.path
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            elide: Text.ElideMiddle
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        Text {
            text: row.sizeText
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            // A flexible gap of at least 6 between the path and the size, spaced on both sides.
            Layout.leftMargin: 6 + line.spacing
        }
    }
}
