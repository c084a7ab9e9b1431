import QtQuick
import QtQuick.Controls
import Corvane

// The plain desktop alert before the chosen copies go to the Trash, the same in every skin.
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
    closePolicy: Popup.CloseOnEscape
    width: Math.min(420, parent ? parent.width - 40 : 420)
    title: Texts.t("确认移除这些重复副本？")
    onPresentedChanged: presented ? open() : close()
    Component.onCompleted: if (presented) open()

    onAboutToShow: answered = false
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
        text: Texts.t("重复副本会移入废纸篓，清空废纸篓前可在「删除历史」恢复。")
        wrapMode: Text.Wrap
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.body
        color: Skin.palette.label
    }

    footer: DialogButtonBox {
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
