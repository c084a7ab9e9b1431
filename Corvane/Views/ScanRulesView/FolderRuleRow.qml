import QtQuick
import QtQuick.Layouts
import Corvane

// One folder rule: its path, the age stepper (30 days a step, 0 to 3650), the switch and
// the remove button. Every action names the rule by its identifier.
ScanRuleRowFrame {
    id: row

    required property var rule
    required property SettingsEditor editor

    objectName: "folderRuleRow"

    SkinSymbol {
        name: "folder"
        size: 13
        color: Skin.palette.accent
    }
    Text {
        objectName: "folderRuleRow.path"
        text: SettingsKit.shownPath(row.rule.path)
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
    Text {
        objectName: "folderRuleRow.age"
        text: Texts.f("%lld 天", [row.rule.minAgeDays])
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.running
        color: Skin.palette.label
    }
    SettingsTextButton {
        objectName: "folderRuleRow.stepDown"
        text: "\u2212"
        pixelSize: Skin.style.size.running
        textColor: Skin.palette.accent
        Accessible.name: Texts.t("减少")
        onClicked: row.editor.stepFolderRule(row.rule.id, false)
    }
    SettingsTextButton {
        objectName: "folderRuleRow.stepUp"
        text: "+"
        pixelSize: Skin.style.size.running
        textColor: Skin.palette.accent
        Accessible.name: Texts.t("增加")
        onClicked: row.editor.stepFolderRule(row.rule.id, true)
    }
    SkinSwitch {
        objectName: "folderRuleRow.enabled"
        checked: row.rule.enabled
        Accessible.name: SettingsKit.shownPath(row.rule.path)
        onToggled: row.editor.setFolderRuleEnabled(row.rule.id, checked)
    }
    RemoveRowButton {
        objectName: "folderRuleRow.remove"
        onClicked: row.editor.removeFolderRule(row.rule.id)
    }
}
