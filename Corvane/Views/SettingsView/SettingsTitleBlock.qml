import QtQuick
import QtQuick.Layouts
import Corvane

// "设置" with the console label, the subtitle, and the hazard bar where the skin has stripes.
ColumnLayout {
    id: block

    readonly property bool console: Skin.style.console

    spacing: 5

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Text {
            objectName: "settings.title"
            text: Texts.t("设置")
            font.family: Skin.style.fonts.title
            font.pixelSize: Skin.style.page.compactTitleSize
            font.bold: true
            color: Skin.palette.label
            Layout.alignment: Qt.AlignBaseline
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Text {
            visible: block.console
            Layout.alignment: Qt.AlignBaseline
            text: "SYS.CONFIG // 07"
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.fine
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
            color: SkinKit.fade(Skin.palette.accent, 0.7)
        }
    }
    Text {
        objectName: "settings.subtitle"
        text: block.console ? Texts.t("> 偏好、托盘显示与扫描阈值") : Texts.t("偏好、托盘显示与扫描阈值。")
        wrapMode: Text.Wrap
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.text.callout.size
        font.weight: Skin.style.text.callout.weight
        color: Skin.palette.secondaryLabel
        Layout.fillWidth: true
    }
    HazardStrip {
        objectName: "settings.hazardBar"
        visible: Skin.style.hasHazardStripes
        ground: Skin.palette.accent
        stripe: "black"
        period: 12
        stripeWidth: 4
        Layout.topMargin: 2
        Layout.fillWidth: true
        Layout.preferredHeight: 3
    }
}
