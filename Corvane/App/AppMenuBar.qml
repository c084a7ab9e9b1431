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

    // The menu's items are built the first time it opens, by mouse or keyboard; until then the
    // bar shows only its title.
    Menu {
        id: appMenu
        objectName: "appMenuBar.menu"
        title: "Corvane"
        onAboutToShow: bar.buildItems()
    }

    function buildItems() {
        if (appMenu.count > 0)
            return
        const component = Qt.createComponent("AppMenuItems.qml")
        const content = component.createObject(appMenu, { shell: bar.shell })
        if (!content) {
            console.warn("Corvane: the application menu could not be built:", component.errorString())
            return
        }
        // The items' type is not loaded with this file, so the lint cannot follow its members.
        // qmllint disable type
        const items = content.items
        // qmllint enable type
        for (let i = 0; i < items.length; ++i)
            appMenu.addItem(items[i])
    }
}
