import QtQuick
import QtQuick.Layouts
import Corvane

// 01 CORE: tray-only running and launch at login, with the registration's failure line.
SettingsSection {
    id: section

    required property AppSettings settings
    // Whether a tray hosts the application's icon; without one the tray-only switch is off.
    property bool trayAvailable: true

    number: "01"
    title: "通用"
    code: "CORE"

    SettingsSwitchBlock {
        objectName: "settings.menuBarOnly"
        title: "仅在系统托盘运行（隐藏任务栏图标）"
        note: "开启后关闭主窗口，应用仍驻留在系统托盘，可随时打开面板或扫描。"
        enabled: section.trayAvailable
        unavailableNote: "桌面没有系统托盘，此项不可用；关闭主窗口会退出应用。"
        checked: section.settings.menuBarOnly
        onToggled: on => section.settings.menuBarOnly = on
        Layout.fillWidth: true
    }
    SettingsSwitchBlock {
        objectName: "settings.launchAtLogin"
        title: "登录时启动（常驻系统托盘）"
        note: "开机登录后直接驻留系统托盘，不主动打开主窗口。"
        checked: section.settings.launchAtLogin
        onToggled: on => section.settings.launchAtLogin = on
        Layout.fillWidth: true
    }
    Text {
        objectName: "settings.launchAtLoginError"
        visible: section.settings.launchAtLoginError.length > 0
        text: Texts.f("!! 注册登录项失败：%@", [section.settings.launchAtLoginError])
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.text.caption2.size
        font.weight: Skin.style.text.caption2.weight
        color: Skin.palette.orange
        Layout.fillWidth: true
    }
}
