import QtQuick
import QtQuick.Layouts
import Corvane

// One exclusion: its path, the include-subfolders switch and the remove button, addressed
// by the exclusion's identifier.
ScanRuleRowFrame {
    id: row

    required property var exclusion
    required property SettingsEditor editor

    objectName: "exclusionRow"

    SkinSymbol {
        name: "nosign"
        size: 13
        color: Skin.palette.secondaryLabel
    }
    Text {
        objectName: "exclusionRow.path"
        text: SettingsKit.shownPath(row.exclusion.path)
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        maximumLineCount: 1
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.secondary
        color: Skin.palette.label
        Layout.fillWidth: true
        Layout.minimumWidth: 40
    }
    Item { implicitWidth: 6 }
    SkinSwitch {
        id: subfolders
        objectName: "exclusionRow.includesSubdirectories"
        checked: row.exclusion.includesSubdirectories
        Accessible.name: Texts.t("包含子目录")
        onToggled: row.editor.setExclusionIncludesSubdirectories(row.exclusion.id, checked)
        hoverEnabled: true
        SkinToolTip {
            visible: subfolders.hovered
            text: Texts.t("包含子目录")
        }
    }
    RemoveRowButton {
        objectName: "exclusionRow.remove"
        onClicked: row.editor.removeExclusion(row.exclusion.id)
    }
}
