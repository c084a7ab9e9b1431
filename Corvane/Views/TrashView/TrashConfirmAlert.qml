import QtQuick
import QtQuick.Controls
import Corvane

// The plain desktop alert before a permanent deletion (the classic skin's confirmation).
// "取消", Escape and any other dismissal cancel; the destructive button confirms.
Dialog {
    id: alert

    property bool presented: false
    property string message
    property string confirmTitle
    property bool answered: false
    readonly property alias cancelButton: cancelButton
    readonly property alias confirmButton: confirmButton

    signal cancelled()
    signal confirmed()

    objectName: "trashView.confirmAlert"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(420, parent ? parent.width - 40 : 420)
    onPresentedChanged: presented ? open() : close()
    Component.onCompleted: if (presented) open()
    onAboutToShow: answered = false
    onOpened: cancelButton.forceActiveFocus(Qt.PopupFocusReason)
    onAccepted: {
        answered = true
        confirmed()
    }
    onRejected: {
        answered = true
        cancelled()
    }
    onClosed: if (!answered) cancelled()

    contentItem: Text {
        text: alert.message
        wrapMode: Text.Wrap
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.body
        color: Skin.palette.label
    }

    footer: DialogButtonBox {
        Button {
            id: cancelButton
            objectName: "trashView.confirmAlert.cancel"
            text: Texts.t("取消")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: confirmButton
            objectName: "trashView.confirmAlert.confirm"
            text: alert.confirmTitle
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: alert.accept()
        }
    }
}
