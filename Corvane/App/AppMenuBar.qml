import QtQuick
import QtQuick.Templates as T
import Corvane

// The application menu bar of the main window: the one title "Corvane", drawn as the style's
// menu bar draws it, whose menu (AppMenu.qml) is built the first time it opens, by mouse or
// keyboard. Until then the window loads none of the menu's types.
Rectangle {
    id: bar

    required property AppShell shell
    // The menu once it was first opened; null before.
    property T.Menu menu: null

    objectName: "appMenuBar"
    implicitHeight: Math.max(24, title.implicitHeight)
    color: Skin.palette.panelBackground

    Accessible.role: Accessible.MenuBar

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Skin.palette.separator
    }

    Item {
        id: title
        objectName: "appMenuBar.title"

        readonly property bool highlighted: (mouse.containsMouse && mouse.moved) || (bar.menu !== null && bar.menu.visible)

        implicitWidth: label.implicitWidth + 12
        implicitHeight: label.implicitHeight + 12
        width: implicitWidth
        height: implicitHeight

        Accessible.role: Accessible.MenuItem
        Accessible.name: label.text
        Accessible.onPressAction: bar.toggle()

        Rectangle {
            anchors.fill: parent
            color: title.highlighted ? SkinKit.fade(Skin.palette.accent, 0.2) : "transparent"
        }
        Text {
            id: label
            x: 6
            y: 6
            text: "Corvane"
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.label
        }
        // Hovered once the pointer moves on it, not where it rests when the window opens.
        MouseArea {
            id: mouse

            property bool moved: false

            anchors.fill: parent
            hoverEnabled: true
            onPositionChanged: moved = true
            onExited: moved = false
            onClicked: bar.toggle()
        }
    }

    function toggle() {
        if (menu !== null && menu.visible)
            menu.close()
        else
            open()
    }

    // Opens the menu below the title; the menu then takes the arrows, Return and Escape, as a
    // menu of the bar does (F10, or Alt pressed and released alone, open it from the keyboard).
    function open() {
        if (menu === null) {
            const component = Qt.createComponent("AppMenu.qml")
            menu = component.createObject(title, { shell: bar.shell }) as T.Menu
            if (menu === null) {
                console.warn("Corvane: the application menu could not be built:", component.errorString())
                return
            }
            // A press on the title belongs to the title, which closes the menu itself; a press
            // anywhere else closes it.
            menu.closePolicy = T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
        }
        if (!menu.visible)
            menu.popup(title, 0, title.height)
    }

    function openFromKeyboard() {
        open()
    }
}
