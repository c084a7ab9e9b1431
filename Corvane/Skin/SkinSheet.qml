import QtQuick
import QtQuick.Controls
import Corvane

// A modal sheet over the window (diagnostics and other read-only sheets): the keys stay in
// it (Tab goes round its own controls), Escape closes it, it opens with the focus on
// `defaultItem`, an opaque ground under its content keeps the page behind from showing
// through, and the focus goes back where it was once it closes.
Popup {
    id: sheet

    // The control that takes the focus when the sheet opens ("关闭").
    property Item defaultItem: null
    property real radius: 12
    property Item returnFocusTo: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: returnFocusTo = parent ? parent.Window.activeFocusItem : null
    onOpened: {
        if (defaultItem)
            defaultItem.forceActiveFocus(Qt.PopupFocusReason)
        else
            contentItem.forceActiveFocus(Qt.PopupFocusReason)
    }
    onClosed: {
        const back = returnFocusTo
        returnFocusTo = null
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(Qt.PopupFocusReason)
    }

    background: Rectangle {
        objectName: "skinSheet.ground"
        radius: sheet.radius
        color: SkinKit.opaque(Skin.palette.pageBackground)
    }
}
