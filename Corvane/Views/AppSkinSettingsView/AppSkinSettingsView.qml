pragma ComponentBehavior: Bound

import QtQuick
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
            font.pixelSize: Skin.style.size.section
            color: Skin.palette.secondaryLabel
        }
    }

    // The cards are one Tab stop: it enters at the current skin, the arrows (and Home/End)
    // move among the cards, Up and Down by a row; Space or Return chooses the focused card.
    SkinChipRow {
        id: cards
        objectName: "appSkinSettingsView.cards"
        count: skins.count
        chosenIndex: {
            const names = SkinKit.skins()
            for (let i = 0; i < names.length; ++i) {
                if (names[i] === page.settings.appSkin)
                    return i
            }
            return -1
        }
        implicitHeight: grid.implicitHeight
        Layout.fillWidth: true
        Keys.onUpPressed: event => event.accepted = cards.moveRow(-1)
        Keys.onDownPressed: event => event.accepted = cards.moveRow(1)

        // False at the top or the bottom row, where the key goes on to the page.
        function moveRow(delta) {
            const next = currentIndex + delta * grid.columns
            if (next < 0 || next >= count)
                return false
            move(next)
            return true
        }

        GridLayout {
            id: grid
            width: parent.width
            columns: 3
            columnSpacing: 16
            rowSpacing: 16
            Repeater {
                id: skins
                model: SkinKit.skins()
                delegate: SkinChoiceCard {
                    required property string modelData
                    required property int index
                    skin: modelData
                    selected: page.settings.appSkin === modelData
                    focus: cards.currentIndex === index
                    keys: cards
                    onChosen: page.settings.appSkin = modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 10
                    Layout.alignment: Qt.AlignCenter
                }
            }
        }
    }

    Text {
        text: Texts.t("皮肤会应用到主窗口、侧边栏与托盘面板。赛博朋克 / 同步终端使用各自专属面板；默认皮肤、三种机械皮肤与共鸣协议沿用侧边栏「托盘面板」里的四种排版。")
        wrapMode: Text.Wrap
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.secondary
        color: Skin.palette.secondaryLabel
        Layout.fillWidth: true
    }
    Item { implicitHeight: 8 }
}
