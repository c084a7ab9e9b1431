import QtQuick
import QtQuick.Templates as T
import Corvane

// The main window ("main"): the application menu and the root view, in the chosen skin.
// Built on Qt Quick's templates rather than the controls, and the first frame's items without
// Qt Quick Layouts: importing those loads the controls' style and both modules' plugins before
// the first frame, which then took about 20 to 35 ms more CPU time.
T.ApplicationWindow {
    id: window

    required property AppShell shell

    readonly property alias rootView: rootView

    objectName: "main"
    title: "Corvane"
    Skin.skin: shell.settings.appSkin
    color: Skin.palette.pageBackground
    width: 1080
    height: 700 + (menuBar ? menuBar.implicitHeight : 0)
    minimumWidth: 1000
    minimumHeight: 660 + (menuBar ? menuBar.implicitHeight : 0)
    visible: false

    // Not the controls' MenuBar: the bar draws alike and builds its menu when first opened.
    menuBar: AppMenuBar {
        id: appMenuBar
        shell: window.shell
    }

    Shortcut {
        sequence: "F10"
        onActivated: appMenuBar.openFromKeyboard()
    }

    Shortcut {
        sequence: "Ctrl+,"
        onActivated: window.shell.showSettings()
    }
    QuitShortcut {
        window: window
        shell: window.shell
    }

    RootView {
        id: rootView
        anchors.fill: parent
        shell: window.shell

        // Alt pressed and released with no other key between opens the application menu.
        property bool altAlone: false
        Keys.onPressed: event => {
            rootView.altAlone = event.key === Qt.Key_Alt && !event.isAutoRepeat
            event.accepted = false
        }
        Keys.onReleased: event => {
            if (event.key === Qt.Key_Alt && rootView.altAlone)
                appMenuBar.openFromKeyboard()
            rootView.altAlone = false
            event.accepted = false
        }
    }

    // The desktop notice, built the first time one is shown, above the sheets and dialogs,
    // which live in the overlay too.
    property Item noticeToast: null
    function buildNoticeToast() {
        if (noticeToast || !DesktopNotice.shown)
            return
        const component = Qt.createComponent("DesktopNoticeToast.qml")
        noticeToast = component.createObject(T.Overlay.overlay) as Item
        if (!noticeToast)
            console.warn("Corvane: the desktop notice could not be built:", component.errorString())
    }
    Connections {
        target: DesktopNotice
        function onChanged() {
            window.buildNoticeToast()
        }
    }
    Component.onCompleted: buildNoticeToast()
}
