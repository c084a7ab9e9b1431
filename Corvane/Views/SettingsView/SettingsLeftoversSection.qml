import QtQuick
import QtQuick.Layouts
import Corvane

// 06 LEFTOVERS: leftovers of removed apps, and, for a home brought over from macOS, whether
// its ~/Library/Containers is searched too (the switch reaches nothing else, so it is shown
// only where that folder exists).
SettingsSection {
    id: section

    required property AppSettings settings
    required property SettingsEditor editor

    number: "06"
    title: "应用残留"
    code: "LEFTOVERS"

    SettingsSwitchBlock {
        objectName: "settings.scanAppLeftovers"
        title: "扫描已卸载应用的残留"
        checked: section.settings.scanAppLeftovers
        onToggled: on => section.settings.scanAppLeftovers = on
        Layout.fillWidth: true
    }
    SettingsSwitchBlock {
        objectName: "settings.includeContainers"
        visible: section.editor.hasContainersFolder
        enabled: section.settings.scanAppLeftovers
        title: "同时检查 ~/Library/Containers（较慢）"
        checked: section.settings.includeContainers
        onToggled: on => section.settings.includeContainers = on
        Layout.fillWidth: true
    }
    SettingsNote {
        objectName: "settings.leftoversNote"
        key: "识别 ~/.cache 下 90 天没有变动、且没有已安装应用（桌面入口、可执行文件、Flatpak、Snap）或运行中进程与之同名的文件夹；搜索索引、下载的模型和密钥存储不在此列。"
        Layout.fillWidth: true
    }
}
