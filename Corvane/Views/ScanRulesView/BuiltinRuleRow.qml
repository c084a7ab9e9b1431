import QtQuick
import QtQuick.Layouts
import Corvane

// One rule of the rule table with its category, risk and on/off switch, and the divider
// under it.
ColumnLayout {
    id: row

    required property var rule
    required property SettingsEditor editor
    // The identifiers of the rules a scan runs.
    required property var enabledIds

    objectName: "builtinRuleRow." + rule.id
    spacing: 8

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        SkinSymbol {
            name: row.rule.categorySymbol
            size: 12
            color: Skin.palette.categoryTint(row.rule.category)
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: row.rule.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                font.weight: Font.Medium
                color: Skin.palette.label
                Layout.fillWidth: true
            }
            Text {
                text: row.rule.categoryTitle
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
            }
        }
        RiskBadge {
            risk: row.rule.risk
        }
        SkinSwitch {
            objectName: "builtinRuleRow.switch"
            checked: row.enabledIds.indexOf(row.rule.id) >= 0
            Accessible.name: row.rule.title
            onToggled: {
                const on = checked
                checked = Qt.binding(() => row.enabledIds.indexOf(row.rule.id) >= 0)
                row.editor.setBuiltinRuleEnabled(row.rule.id, on)
            }
        }
    }
    Rectangle {
        implicitHeight: 1
        color: Skin.palette.separator
        Layout.fillWidth: true
    }
}
