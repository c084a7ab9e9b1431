import QtQuick
import QtQuick.Controls
import Corvane

// The plain desktop alert before an action a page asks to confirm: a title, a message and
// "取消" beside the confirming button. "取消", Escape and any other dismissal cancel. The
// default button takes the focus when the alert opens: the confirming one when
// `confirmIsDefault` (and shown), else "取消". Return, Enter and Space press the focused
// button; with `answersReturn`, Return and Enter that reach the alert elsewhere press the
// default. `restoresFocus` gives the focus back to where it was once the alert closes. The
// buttons are named after the alert: NAME.cancel, NAME.confirm, NAME.message.
Dialog {
    id: alert

    property bool presented: false
    property string message
    property string confirmTitle
    property bool showsConfirm: true
    // Destructive role (deletions) or accept role (moves to the Trash) for the confirming button.
    property bool destructive: true
    property bool confirmIsDefault: false
    property bool answersReturn: false
    property bool restoresFocus: false
    property bool answered: false
    readonly property alias cancelButton: cancelButton
    readonly property alias confirmButton: confirmButton

    signal cancelled()
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(420, parent ? parent.width - 40 : 420)
    onPresentedChanged: presented ? open() : close()
    Component.onCompleted: if (presented) open()

    readonly property bool confirmsByDefault: confirmIsDefault && showsConfirm
    property Item returnFocusTo: null
    onAboutToShow: {
        answered = false
        if (restoresFocus)
            returnFocusTo = cancelButton.Window.activeFocusItem
    }
    onOpened: focusDefault()
    // A page may settle what the alert offers just after opening it (its plan's notifications
    // arrive one after another): the default button follows.
    onConfirmsByDefaultChanged: if (opened) focusDefault()
    onAccepted: {
        answered = true
        confirmed()
    }
    onRejected: {
        answered = true
        cancelled()
    }
    onClosed: {
        const back = returnFocusTo
        returnFocusTo = null
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(Qt.PopupFocusReason)
        if (!answered)
            cancelled()
    }

    contentItem: Text {
        objectName: alert.objectName + ".message"
        text: alert.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.body
        color: Skin.palette.label
    }

    // The roles are read from Dialog: both types take them from the platform dialog helper,
    // but Qt 6.4's type description gives only Dialog that helper's enumerations.
    footer: DialogButtonBox {
        // Buttons take Space; Return and Enter reach the box and answer with the default.
        Keys.onReturnPressed: event => alert.answerReturn(event)
        Keys.onEnterPressed: event => alert.answerReturn(event)

        Button {
            id: cancelButton
            objectName: alert.objectName + ".cancel"
            text: Texts.t("取消")
            DialogButtonBox.buttonRole: Dialog.RejectRole
            Keys.onReturnPressed: alert.reject()
            Keys.onEnterPressed: alert.reject()
            SkinFocusRing {
                control: cancelButton
            }
        }
        Button {
            id: confirmButton
            objectName: alert.objectName + ".confirm"
            visible: alert.showsConfirm
            text: alert.confirmTitle
            DialogButtonBox.buttonRole: alert.destructive ? Dialog.DestructiveRole : Dialog.AcceptRole
            onClicked: if (alert.destructive) alert.accept()
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
            SkinFocusRing {
                control: confirmButton
            }
        }
    }

    function focusDefault() {
        (confirmsByDefault ? confirmButton : cancelButton).forceActiveFocus(Qt.PopupFocusReason)
    }

    function answerReturn(event) {
        if (!answersReturn) {
            event.accepted = false
            return
        }
        confirmsByDefault ? accept() : reject()
    }
}
