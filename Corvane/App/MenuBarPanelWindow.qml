import QtQuick
import Corvane

// The drop-down panel's window: frameless, above other windows, placed by the shell against
// the tray icon. It closes when it loses the focus or on Escape.
Window {
    id: window

    required property AppShell shell
    property real screenHeight: -1

    objectName: "MenuBarPanel"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    Skin.skin: shell.settings.appSkin
    color: Skin.palette.windowBackground
    width: panel.width
    height: Math.max(1, panel.height)
    visible: false

    onActiveChanged: {
        if (!active && visible)
            close();
    }

    Shortcut {
        sequence: "Esc"
        onActivated: window.close()
    }
    QuitShortcut {
        window: window
        shell: window.shell
    }

    MenuBarPanel {
        id: panel
        monitor: window.shell.monitor
        settings: window.shell.settings
        scanController: window.shell.scanController
        screenHeight: window.screenHeight
        onOpenMainWindowRequested: window.shell.openMainWindowFromPanel()
        onOpenSettingsRequested: window.shell.openSettingsFromPanel()
        onQuitRequested: window.shell.quit()
    }
}
