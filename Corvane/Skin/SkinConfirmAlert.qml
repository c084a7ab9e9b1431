import QtQuick
import QtQuick.Controls
import Corvane

// The plain desktop alert before an action a page asks to confirm: the caution sign of a
// destructive one, a title over a message and, right-aligned, "取消" beside the confirming
// button, the default one in the accent; its proportions come from the skin's record.
// "取消", Escape and any other dismissal cancel. The default button takes the focus when the
// alert opens: the confirming one when `confirmIsDefault` (and shown), else "取消". Return,
// Enter and Space press the focused button; with `answersReturn`, Return and Enter that reach
// the alert elsewhere press the default. The focus goes back to where it was once the alert
// closes (unless `restoresFocus` is off, or the page has put it elsewhere meanwhile). Its parts are named after the alert: NAME.cancel, NAME.confirm,
// NAME.title, NAME.message, NAME.sign.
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
    property bool restoresFocus: true
    property bool answered: false
    readonly property alias cancelButton: cancelButton
    readonly property alias confirmButton: confirmButton

    signal cancelled()
    signal confirmed()

    readonly property SkinAlertLayout layout: Skin.style.alert

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(layout.width, parent ? parent.width - 40 : layout.width)
    padding: layout.padding
    bottomPadding: layout.spacing
    onPresentedChanged: presented ? open() : close()
    Component.onCompleted: if (presented) open()

    readonly property bool confirmsByDefault: confirmIsDefault && showsConfirm
    property Item returnFocusTo: null
    onAboutToShow: {
        answered = false
        const current = cancelButton.Window.activeFocusItem
        returnFocusTo = restoresFocus && current && current !== current.Window.contentItem && !isInside(current) ? current : null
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
        const now = back ? back.Window.activeFocusItem : null
        const free = now === null || now === back.Window.contentItem || isInside(now) || alertKeys.isStranded(now)
        if (back && free && back.visible && back.enabled)
            back.forceActiveFocus(Qt.PopupFocusReason)
        if (!answered)
            cancelled()
    }

    background: Rectangle {
        radius: 12
        color: Skin.palette.windowBackground
        border.width: 1
        border.color: Skin.palette.separator
    }

    // The title sits beside the sign, above the message, rather than in a header of its own.
    header: Item {}

    contentItem: Row {
        spacing: alert.layout.spacing

        SkinSymbol {
            objectName: alert.objectName + ".sign"
            visible: alert.destructive
            name: "exclamationmark.triangle.fill"
            size: alert.layout.iconSize
            color: Skin.palette.orange
        }
        Column {
            width: parent.width - (alert.destructive ? alert.layout.iconSize + parent.spacing : 0)
            spacing: 6

            Text {
                objectName: alert.objectName + ".title"
                width: parent.width
                text: alert.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Fonts.sans
                font.pixelSize: alert.layout.titleSize
                font.weight: alert.layout.titleWeight
                color: Skin.palette.label
            }
            Text {
                objectName: alert.objectName + ".message"
                width: parent.width
                text: alert.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.label
            }
        }
    }

    // The roles are read from Dialog: both types take them from the platform dialog helper,
    // but Qt 6.4's type description gives only Dialog that helper's enumerations.
    // Right-aligned, the default button in the accent.
    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        spacing: 8
        padding: alert.layout.padding
        topPadding: 0
        background: Item {}
        // Buttons take Space; Return and Enter reach the box and answer with the default.
        Keys.onReturnPressed: event => alert.answerReturn(event)
        Keys.onEnterPressed: event => alert.answerReturn(event)

        Button {
            id: cancelButton
            objectName: alert.objectName + ".cancel"
            text: Texts.t("取消")
            highlighted: !alert.confirmsByDefault
            palette.button: highlighted ? Skin.palette.accent : alert.palette.button
            palette.buttonText: highlighted ? Skin.palette.onAccent : alert.palette.buttonText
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
            highlighted: alert.confirmsByDefault
            palette.button: highlighted ? Skin.palette.accent : alert.palette.button
            palette.buttonText: highlighted ? Skin.palette.onAccent : alert.palette.buttonText
            DialogButtonBox.buttonRole: alert.destructive ? Dialog.DestructiveRole : Dialog.AcceptRole
            onClicked: if (alert.destructive) alert.accept()
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
            SkinFocusRing {
                control: confirmButton
            }
        }
    }

    function isInside(item) {
        for (let p = item; p; p = p.parent) {
            if (p === alert.contentItem || p === alert.footer || p === alert.header)
                return true
        }
        return false
    }
    // Held as a property: a child would make the popup build a content item of its own.
    readonly property KeyboardFocus alertKeys: KeyboardFocus {}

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
