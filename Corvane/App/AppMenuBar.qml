import QtQuick
import QtQuick.Controls
import Corvane

// The application menu of the main window: about, settings and quit (no New Window item).
MenuBar {
    id: bar

    required property AppShell shell

    objectName: "appMenuBar"

    delegate: MenuBarItem {
        id: item
        contentItem: Text {
            text: item.text
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.body
            color: Skin.palette.label
        }
        background: Rectangle {
            color: item.highlighted ? SkinKit.fade(Skin.palette.accent, 0.2) : "transparent"
        }
    }

    background: Rectangle {
        implicitHeight: 24
        color: Skin.palette.panelBackground
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Skin.palette.separator
        }
    }

    // Opens the application menu from the keyboard (F10, or Alt pressed and released alone),
    // as desktop menu bars do; the menu then takes the arrows, Return and Escape.
    function openFromKeyboard() {
        const item = bar.itemAt(0)
        if (!appMenu.visible)
            appMenu.popup(item, 0, item ? item.height : 0)
    }

    // Plain items: no submenu arrow and no check mark. The style's pictures for them would be
    // the first image the window loads, which loads every image format plugin before the
    // first frame.
    component PlainMenuItem: MenuItem {
        arrow: null
        indicator: null
    }

    Menu {
        id: appMenu
        objectName: "appMenuBar.menu"
        title: "Corvane"
        PlainMenuItem {
            objectName: "menu.about"
            text: Texts.t("关于 Corvane")
            onTriggered: bar.shell.showAbout()
        }
        MenuSeparator { }
        PlainMenuItem {
            objectName: "menu.panel"
            text: Texts.t("托盘面板")
            onTriggered: bar.shell.togglePanel()
        }
        PlainMenuItem {
            objectName: "menu.settings"
            text: Texts.t("设置")
            onTriggered: bar.shell.showSettings()
        }
        MenuSeparator { }
        PlainMenuItem {
            objectName: "menu.quit"
            text: Texts.t("退出 Corvane")
            onTriggered: bar.shell.quit()
        }
    }
}
