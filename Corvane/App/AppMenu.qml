import QtQuick
import QtQuick.Controls
import Corvane

// The application menu: about, the tray panel, settings and quit (no New Window item). The
// menu bar builds it the first time it opens.
Menu {
    id: menu

    required property AppShell shell

    objectName: "appMenuBar.menu"
    title: "Corvane"

    // Plain items: no submenu arrow and no check mark. The style's pictures for them would be
    // the first image the window loads, which loads every image format plugin.
    component PlainMenuItem: MenuItem {
        arrow: null
        indicator: null
    }

    PlainMenuItem {
        objectName: "menu.about"
        text: Texts.t("关于 Corvane")
        onTriggered: menu.shell.showAbout()
    }
    MenuSeparator { }
    PlainMenuItem {
        objectName: "menu.panel"
        text: Texts.t("托盘面板")
        onTriggered: menu.shell.togglePanel()
    }
    PlainMenuItem {
        objectName: "menu.settings"
        text: Texts.t("设置")
        onTriggered: menu.shell.showSettings()
    }
    MenuSeparator { }
    PlainMenuItem {
        objectName: "menu.quit"
        text: Texts.t("退出 Corvane")
        onTriggered: menu.shell.quit()
    }
}
