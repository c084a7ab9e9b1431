pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The skin page: one card per skin with a live miniature; a click makes that skin the
// current one at once (the settings store it and every window follows).
SkinPage {
    id: page

    required property AppSettings settings

    objectName: "appSkinSettingsView"
    spacing: 18

    ColumnLayout {
        spacing: 4
        Text {
            objectName: "appSkinSettingsView.title"
            text: Texts.t("皮肤")
            font.family: Skin.style.fonts.title
            font.pixelSize: page.titleSize
            font.bold: true
            color: Skin.palette.label
        }
        Text {
            text: Texts.t("为整个应用选择视觉主题。")
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.subheadline
            color: Skin.palette.secondaryLabel
        }
    }

    GridLayout {
        columns: 3
        columnSpacing: 16
        rowSpacing: 16
        Layout.fillWidth: true
        Repeater {
            model: SkinKit.skins()
            delegate: SkinChoiceCard {
                required property string modelData
                skin: modelData
                selected: page.settings.appSkin === modelData
                onChosen: page.settings.appSkin = modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 10
                Layout.alignment: Qt.AlignTop
            }
        }
    }

    Text {
        text: Texts.t("皮肤会应用到主窗口、侧边栏与托盘面板。赛博朋克 / 同步终端使用各自专属面板；默认皮肤、三种机械皮肤与共鸣协议沿用侧边栏「托盘面板」里的四种排版。")
        wrapMode: Text.Wrap
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.footnote
        color: Skin.palette.secondaryLabel
        Layout.fillWidth: true
    }
    Item { implicitHeight: 8 }
}
