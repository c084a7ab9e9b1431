import QtQuick
import QtQuick.Controls
import Corvane

// A modal sheet over the window, built anew from `sheet` each time it opens (and for each
// new `serial` while open), so nothing of a previous showing remains.
Popup {
    id: popup

    property bool presented: false
    property int serial: 0
    property Component sheet
    readonly property alias content: loader.item

    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onPresentedChanged: presented ? open() : close()
    onSerialChanged: if (presented) { loader.active = false; loader.active = true }
    onAboutToShow: {
        loader.active = false
        loader.active = true
    }
    onClosed: {
        // The sheet may be closing from one of its own handlers: let it return first.
        Qt.callLater(() => { if (!popup.visible) loader.active = false })
        dismissed()
    }

    background: Item {}
    contentItem: Loader {
        id: loader
        active: false
        sourceComponent: popup.sheet
    }
}
