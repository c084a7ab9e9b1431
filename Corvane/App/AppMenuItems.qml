import QtQuick
import QtQuick.Controls
import Corvane

// The items of the application menu, built the first time it opens: about, the tray panel,
// settings and quit (no New Window item).
QtObject {
    id: content

    required property AppShell shell

    // Plain items: no submenu arrow and no check mark. The style's pictures for them would be
    // the first image the window loads, which loads every image format plugin.
    component PlainMenuItem: MenuItem {
        arrow: null
        indicator: null
    }

    readonly property list<QtObject> items: [
        PlainMenuItem {
            objectName: "menu.about"
            text: Texts.t("关于 Corvane")
            onTriggered: content.shell.showAbout()
        },
        MenuSeparator { },
        PlainMenuItem {
            objectName: "menu.panel"
            text: Texts.t("托盘面板")
            onTriggered: content.shell.togglePanel()
        },
        PlainMenuItem {
            objectName: "menu.settings"
            text: Texts.t("设置")
            onTriggered: content.shell.showSettings()
        },
        MenuSeparator { },
        PlainMenuItem {
            objectName: "menu.quit"
            text: Texts.t("退出 Corvane")
            onTriggered: content.shell.quit()
        }
    ]
}
