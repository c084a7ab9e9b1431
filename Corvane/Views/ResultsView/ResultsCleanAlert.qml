import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The clean confirmation under the classic skin: a desktop alert over the window. "取消",
// Escape and any other dismissal drop the pending plan; "移入废纸篓" runs it and is the
// default: it takes the focus and Return presses it. A plan that moves nothing has no move
// button; then Return only closes.
Dialog {
    id: alert

    required property ResultsPresenter presenter
    property bool presented: false
    property bool answered: false
    readonly property alias cancelButton: cancelButton
    readonly property alias confirmButton: confirmButton

    objectName: "resultsView.cleanAlert"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(420, parent ? parent.width - 40 : 420)
    title: Texts.t("确认清理？")
    onPresentedChanged: presented ? open() : close()
    Component.onCompleted: if (presented) open()

    onAboutToShow: answered = false
    onOpened: (presenter.pendingPlanAllowsItems ? confirmButton : cancelButton).forceActiveFocus(Qt.PopupFocusReason)
    onAccepted: {
        answered = true
        presenter.confirmClean()
    }
    onRejected: {
        answered = true
        presenter.dismissPendingPlan()
    }
    onClosed: {
        if (!answered && presenter.hasPendingPlan)
            presenter.dismissPendingPlan()
    }

    contentItem: Text {
        objectName: "resultsView.cleanAlert.message"
        text: alert.presenter.cleanConfirmationMessage
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.body
        color: Skin.palette.label
    }

    footer: DialogButtonBox {
        // Buttons take Space; Return and Enter reach the box and answer with the default.
        Keys.onReturnPressed: alert.presenter.pendingPlanAllowsItems ? alert.accept() : alert.reject()
        Keys.onEnterPressed: alert.presenter.pendingPlanAllowsItems ? alert.accept() : alert.reject()

        Button {
            id: cancelButton
            objectName: "resultsView.cleanAlert.cancel"
            text: Texts.t("取消")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: confirmButton
            objectName: "resultsView.cleanAlert.confirm"
            visible: alert.presenter.pendingPlanAllowsItems
            text: Texts.t("移入废纸篓")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
