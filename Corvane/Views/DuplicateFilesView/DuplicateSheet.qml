import QtQuick
import QtQuick.Controls

// A modal sheet over the window, built anew from `sheet` each time it opens (and for each
// new `serial` while open), so nothing of a previous showing remains. The sheet takes the
// focus when it opens, Escape closes it, and the focus goes back to where it was.
Popup {
    id: popup

    property bool presented: false
    property int serial: 0
    property Component sheet
    readonly property alias content: loader.item
    // The item that had the focus before the sheet opened.
    property Item returnFocusTo: null

    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onPresentedChanged: presented ? open() : close()
    onSerialChanged: {
        if (!presented)
            return
        loader.active = false
        loader.active = true
        takeFocus()
    }
    onAboutToShow: {
        const current = loader.Window.activeFocusItem
        returnFocusTo = current && !isInside(current) ? current : null
        loader.active = false
        loader.active = true
    }
    onOpened: takeFocus()
    onClosed: {
        // The sheet may be closing from one of its own handlers: let it return first.
        Qt.callLater(() => { if (!popup.visible) loader.active = false })
        const back = returnFocusTo
        returnFocusTo = null
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(Qt.PopupFocusReason)
        dismissed()
    }

    function takeFocus() {
        if (loader.item)
            (loader.item as Item).forceActiveFocus(Qt.PopupFocusReason)
        else
            popup.forceActiveFocus(Qt.PopupFocusReason)
    }

    function isInside(item) {
        for (let p = item; p; p = p.parent)
            if (p === loader)
                return true
        return false
    }

    background: Item {}
    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Loader {
        // qmllint enable deferred-property-id
        id: loader
        active: false
        focus: true
        sourceComponent: popup.sheet
    }
}
