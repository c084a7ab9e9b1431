import QtQuick
import QtQuick.Controls
import Corvane

// A modal sheet over the window (diagnostics, previews, a page's details): the keys stay in
// it (Tab goes round its own controls), Escape closes it unless `closePolicy` says otherwise
// (a sheet whose running work may not be cut short answers Escape itself), it opens with the
// focus on `defaultItem` (else on its content), an opaque ground under its content keeps the
// page behind from showing through, and the focus goes back to the control that had it when
// the sheet opened once it closes, unless the page has put it elsewhere meanwhile.
Popup {
    id: sheet

    // The control that takes the focus when the sheet opens ("关闭").
    property Item defaultItem: null
    property real radius: 12
    // The control that held the focus as the sheet opened; it gets it back.
    property Item returnFocusTo: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: {
        const current = parent ? parent.Window.activeFocusItem : null
        const usable = current && current !== current.Window.contentItem && !isInside(current)
        returnFocusTo = usable ? current : null
    }
    onOpened: takeFocus()
    function takeFocus() {
        if (defaultItem && defaultItem.visible && defaultItem.enabled)
            defaultItem.forceActiveFocus(Qt.PopupFocusReason)
        else if (contentItem)
            contentItem.forceActiveFocus(Qt.PopupFocusReason)
    }
    // The page behind may come back to life (enabled, shown) only after the sheet has gone:
    // the control gets the focus back on the turn after.
    onClosed: {
        const back = returnFocusTo
        returnFocusTo = null
        // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
        // qmllint disable type
        if (back)
            Qt.callLater(sheet.giveFocusBack, back)
        // qmllint enable type
    }
    function giveFocusBack(back) {
        // A row the control stood in may be gone by now.
        if (!back || sheet.visible)
            return
        const now = back.Window.activeFocusItem
        const free = now === null || now === back.Window.contentItem || isInside(now) || keys.isStranded(now)
        if (free && back.visible && back.enabled)
            back.forceActiveFocus(Qt.PopupFocusReason)
    }
    function isInside(item) {
        for (let p = item; p; p = p.parent) {
            if (p === sheet.contentItem || p === sheet.background)
                return true
        }
        return false
    }
    // Held as a property: a child would make the popup build a content item of its own.
    readonly property KeyboardFocus keys: KeyboardFocus {}

    background: Rectangle {
        objectName: "skinSheet.ground"
        radius: sheet.radius
        color: SkinKit.opaque(Skin.palette.pageBackground)
    }
}
