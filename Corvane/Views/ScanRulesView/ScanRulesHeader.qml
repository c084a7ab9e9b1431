import QtQuick
import QtQuick.Layouts
import Corvane

// The console banner (not under classic) over the page title.
ColumnLayout {
    spacing: 4

    RowLayout {
        visible: Skin.style.console
        spacing: 6
        Layout.fillWidth: true
        Text {
            text: "◢ CORVANE // RULE.ENGINE"
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.bold: true
            font.letterSpacing: 0.7
            color: Skin.palette.accent
        }
        Item { Layout.fillWidth: true }
        Text {
            text: "CONFIG.LOCAL"
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.bold: true
            font.letterSpacing: 0.7
            color: Skin.palette.secondaryLabel
        }
    }
    Text {
        objectName: "scanRulesView.title"
        text: Texts.t("扫描规则")
        font.family: Skin.style.fonts.title
        font.pixelSize: Skin.style.page.titleSize
        font.bold: true
        color: Skin.palette.label
    }
}
