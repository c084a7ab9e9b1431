import QtQuick
import Corvane

// Ctrl+Q: the application quits, from whichever of its windows has the keys and whatever that
// window shows. Every window holds one, for itself: a window's shortcut stands back while a
// sheet, a menu or another popup is open over it, so this one is the application's, live only
// while its own window holds the keys (two live at once would take the key from each other; a
// window also counts as active while a window it is the transient parent of has the keys).
// Written out: under a platform with the Windows key scheme the standard quit key is none.
//
//   Window { id: window; QuitShortcut { window: window; shell: window.shell } }
Shortcut {
    required property Window window
    required property AppShell shell

    objectName: "app.quitShortcut"
    context: Qt.ApplicationShortcut
    enabled: window.active && window.activeFocusItem !== null
    sequence: "Ctrl+Q"
    onActivated: shell.quit()
}
