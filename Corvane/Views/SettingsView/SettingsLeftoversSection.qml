import QtQuick
import QtQuick.Layouts
import Corvane

// 06 LEFTOVERS: leftovers of removed apps, and whether their containers are searched too.
SettingsSection {
    id: section

    required property AppSettings settings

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
        enabled: section.settings.scanAppLeftovers
        title: "同时检查 ~/Library/Containers（较慢）"
        checked: section.settings.includeContainers
        onToggled: on => section.settings.includeContainers = on
        Layout.fillWidth: true
    }
    SettingsNote {
        key: "只识别 ~/Library 下形如 com.example.app 的目录，跳过 com.apple.* 与仍在 /Applications 里的应用；系统包管理器装的软件不在此列。"
        Layout.fillWidth: true
    }
}
