import QtQuick
import QtQuick.Controls
import Corvane

// The settings window ("Settings"), 560 × 640 and not resizable; it follows the chosen skin
// while open.
ApplicationWindow {
    id: window

    required property AppShell shell
    readonly property AppSettings settings: shell.settings

    objectName: "Settings"
    title: Texts.t("设置")
    Skin.skin: settings.appSkin
    color: Skin.palette.pageBackground
    width: 560
    height: 640
    minimumWidth: 560
    minimumHeight: 640
    maximumWidth: 560
    maximumHeight: 640
    visible: false

    Shortcut {
        sequence: "Esc"
        onActivated: window.close()
    }
    QuitShortcut {
        window: window
        shell: window.shell
    }

    // Return and Enter that no control took press the focused button, as in the main window.
    KeyboardFocus {
        id: returnKeys
    }

    SettingsView {
        anchors.fill: parent
        Keys.onReturnPressed: event => event.accepted = returnKeys.pressButton(window.activeFocusItem)
        Keys.onEnterPressed: event => event.accepted = returnKeys.pressButton(window.activeFocusItem)
        settings: window.settings
        scanController: window.shell.scanController
        accessState: window.shell.fullDiskAccessState
        trayAvailable: window.shell.hasTray
        accessActions: true
        onRecheckAccessRequested: window.shell.refreshFullDiskAccess()
        // The guide is a sheet of the main window: that window comes to the front with it.
        onReopenGuideRequested: {
            window.shell.onboarding.reopen()
            window.shell.showMainWindow()
        }
    }
}
