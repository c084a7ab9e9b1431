import QtQuick
import QtQuick.Controls
import Corvane

// The plain desktop alert before the chosen copies go to the Trash, the same in every skin.
// "移入废纸篓" is the default: it takes the focus and Return presses it; "取消", Escape and any
// other dismissal cancel. The focus goes back to where it was.
Dialog {
    id: alert

    property bool presented: false
    property bool answered: false
    readonly property alias cancelButton: cancelButton
    readonly property alias confirmButton: confirmButton

    signal cancelled()
    signal confirmed()

    objectName: "duplicateFilesView.cleanAlert"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(420, parent ? parent.width - 40 : 420)
    title: Texts.t("确认移除这些重复副本？")
    onPresentedChanged: presented ? open() : close()
    Component.onCompleted: if (presented) open()

    property Item returnFocusTo: null
    onAboutToShow: {
        answered = false
        returnFocusTo = message.Window.activeFocusItem
    }
    onOpened: confirmButton.forceActiveFocus(Qt.PopupFocusReason)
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
        id: message
        text: Texts.t("重复副本会移入废纸篓，清空废纸篓前可在「删除历史」恢复。")
        wrapMode: Text.Wrap
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.body
        color: Skin.palette.label
    }

    footer: DialogButtonBox {
        // Buttons take Space; Return and Enter reach the box and answer with the default.
        Keys.onReturnPressed: alert.accept()
        Keys.onEnterPressed: alert.accept()

        Button {
            id: cancelButton
            objectName: "duplicateFilesView.cleanAlert.cancel"
            text: Texts.t("取消")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: confirmButton
            objectName: "duplicateFilesView.cleanAlert.confirm"
            text: Texts.t("移入废纸篓")
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: alert.accept()
        }
    }
}
