import QtQuick
import QtQuick.Layouts
import Corvane

// 02 MENUBAR: which reading the tray item shows, with its explanation.
SettingsSection {
    id: section

    required property AppSettings settings

    readonly property var choices: SettingsKit.menuBarMetricChoices()
    readonly property int chosenIndex: Math.max(0, choices.findIndex(c => c.name === settings.menuBarMetric))

    number: "02"
    title: "系统托盘"
    code: "MENUBAR"

    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        Text {
            text: Texts.t("托盘显示")
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.emphasis
            font.weight: Font.Medium
            color: Skin.palette.label
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
        SkinComboBox {
            objectName: "settings.menuBarMetric"
            Layout.preferredWidth: 200
            model: section.choices
            textRole: "title"
            currentIndex: section.chosenIndex
            Accessible.name: Texts.t("托盘显示")
            onActivated: index => section.settings.menuBarMetric = section.choices[index].name
        }
    }
    SettingsNote {
        objectName: "settings.menuBarMetric.note"
        key: section.choices[section.chosenIndex].subtitle
        Layout.fillWidth: true
    }
    SettingsNote {
        key: "面板样式可在侧边栏「托盘面板」页面中切换。"
        Layout.fillWidth: true
    }
}
