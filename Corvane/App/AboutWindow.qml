import QtQuick
import QtQuick.Window
import Corvane

// The about window: title-less and fixed in size, in the skin it was opened with (a later
// change of skin does not restyle it). Escape or the close button closes it; dragging its
// background moves it.
Window {
    id: window

    required property AppShell shell
    required property string skin

    readonly property alias view: view

    objectName: "about"
    title: Texts.t("关于 Corvane")
    flags: Qt.Window | Qt.FramelessWindowHint
    Skin.skin: skin
    color: Skin.palette.pageBackground
    width: AboutInfo.width
    minimumWidth: width
    maximumWidth: width
    visible: false

    AboutView {
        id: view
        anchors.fill: parent
        skin: window.skin
        onCloseRequested: window.close()
        onMoveRequested: window.startSystemMove()
    }

    DesktopNoticeToast { }

    Shortcut {
        sequence: "Esc"
        onActivated: window.close()
    }
    QuitShortcut {
        window: window
        shell: window.shell
    }

    // The height is measured once, when the window is built.
    Component.onCompleted: {
        const h = AboutInfo.windowHeight(view.contentHeight)
        height = h
        minimumHeight = h
        maximumHeight = h
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - h) / 2
    }
}
