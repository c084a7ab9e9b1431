import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// One leftover of the checklist: a check box over the whole row (Space toggles it when it
// has focus), the kind and the path, the size. The full path is the tool tip.
ColumnLayout {
    id: row

    required property string leftoverId
    required property string kind
    required property string path
    required property string sizeText
    required property bool selected

    signal toggled(string id)

    objectName: "uninstallerLeftoverRow." + kind
    spacing: 8

    T.AbstractButton {
        id: toggle
        objectName: "uninstallerLeftoverRow.toggle"
        checkable: false
        checked: row.selected
        focusPolicy: Qt.StrongFocus
        implicitHeight: content.implicitHeight
        Layout.fillWidth: true
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: row.selected
        Accessible.name: row.kind
        onClicked: row.toggled(row.leftoverId)
        Keys.onSpacePressed: row.toggled(row.leftoverId)
        background: Item {}
        contentItem: Item {}

        RowLayout {
            id: content
            anchors.fill: parent
            spacing: 8
            SkinSymbol {
                name: row.selected ? "checkmark.square.fill" : "square"
                width: 17
                height: 17
                size: 17
                color: row.selected ? Skin.palette.accent : SkinKit.fade(Skin.palette.secondaryLabel, toggle.enabled ? 0.65 : 0.35)
                Layout.alignment: Qt.AlignVCenter
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    text: row.kind
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    font.weight: Font.Medium
                    color: toggle.activeFocus ? Skin.palette.accent : Skin.palette.label
                }
                // At most two lines, shortened in the middle.
                Text {
                    objectName: "uninstallerLeftoverRow.path"
                    text: SkinKit.middleElided(row.path, font, width, 2)
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    // The width comes from the row, never from the shortened text.
                    Layout.preferredWidth: 0
                    Layout.fillWidth: true
                }
            }
            Text {
                text: row.sizeText
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.label
            }
        }

        SkinToolTip {
            visible: toggle.hovered
            text: row.path
        }
        SkinFocusRing {
            control: toggle
        }
    }
    SkinDivider {
        Layout.fillWidth: true
    }
}
