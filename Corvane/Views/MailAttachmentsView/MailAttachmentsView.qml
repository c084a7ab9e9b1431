import QtQuick
import QtQuick.Layouts
import Corvane

// The Mail attachments page: the local copies of Mail attachments in Mail's download
// folders, filtered by kind, ticked, previewed, and moved to the Trash after a confirmation,
// each clean recorded in the shared history. A new model for each showing (every visit scans
// again); the page talks to its presenter only.
Item {
    id: page

    required property MailAttachmentsModel pageModel
    required property CleanController cleanController
    property bool scansOnAppear: true

    readonly property alias presenter: presenter
    readonly property alias cleanAlert: cleanAlert
    readonly property alias previewPopup: previewPopup
    readonly property SpotlightDress dress: SpotlightSkin.dress(Skin.style)
    readonly property bool consoleConfirmation: Skin.style.confirmationStyle === SkinStyle.ConsoleDesign

    objectName: "mailAttachmentsView"
    implicitHeight: frame.implicitHeight

    MailAttachmentsPagePresenter {
        id: presenter
        model: page.pageModel
        cleanController: page.cleanController
    }

    Component.onCompleted: if (page.scansOnAppear) presenter.appear()

    SkinPage {
        id: frame
        anchors.fill: parent
        maximumWidth: 900 - 2 * margin
        spacing: 16
        outcome: presenter.lastMessage
        outcomeItem: resultBox
        bottomInset: actionBar.height

        ColumnLayout {
            objectName: "mailAttachmentsView.header"
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: Texts.t("邮件附件")
                font.family: page.dress.titleFamily
                font.pixelSize: Skin.style.page.titleSize
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Texts.t("移除电子邮件附件的本地副本，节省空间；服务器上的邮件不受影响。")
                font.family: page.dress.pageFamily
                font.pixelSize: Skin.style.text.callout.size
                color: Skin.palette.secondaryLabel
            }
        }
        MailNoticeCard {
            Layout.fillWidth: true
            presenter: presenter
            dress: page.dress
        }
        SkinCard {
            objectName: "mailAttachmentsView.scanning"
            Layout.fillWidth: true
            visible: presenter.showsScanning
            cornerRadius: 12
            padding: 20
            contentItem: RowLayout {
                spacing: 10
                SkinSpinner {
                    running: presenter.showsScanning
                    // The small control size.
                    implicitWidth: 16
                    implicitHeight: 16
                }
                Text {
                    Layout.fillWidth: true
                    text: Texts.t("正在扫描邮件附件…")
                    font.family: page.dress.pageFamily
                    font.pixelSize: Skin.style.text.callout.size
                    color: Skin.palette.secondaryLabel
                }
            }
        }
        MailToolbarCard {
            Layout.fillWidth: true
            visible: presenter.showsList
            presenter: presenter
            dress: page.dress
        }
        MailAttachmentList {
            Layout.fillWidth: true
            visible: presenter.showsList
            presenter: presenter
            dress: page.dress
        }
        SkinCard {
            objectName: "mailAttachmentsView.empty"
            Layout.fillWidth: true
            visible: presenter.showsEmpty
            cornerRadius: 12
            padding: 28
            contentItem: ColumnLayout {
                spacing: 8
                SkinSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: size
                    implicitHeight: size
                    size: 29
                    name: "paperclip"
                    color: Skin.palette.secondaryLabel
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: Texts.t("没有找到本地邮件附件")
                    font.family: page.dress.pageFamily
                    font.pixelSize: Skin.style.text.headline.size
                    font.weight: Skin.style.text.headline.weight
                    color: Skin.palette.label
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Texts.t("Mail Downloads 里没有可清理的附件。Linux 上的邮件客户端（如 Thunderbird、Evolution）不会另存打开过的附件副本，所以这里通常是空的。")
                    font.family: page.dress.pageFamily
                    font.pixelSize: Skin.style.text.caption.size
                    color: Skin.palette.secondaryLabel
                }
            }
        }
        Item {
            id: resultBox
            objectName: "mailAttachmentsView.result"
            readonly property color tone: presenter.lastMessageIsWarning ? Skin.palette.orange : Skin.palette.green
            Layout.fillWidth: true
            visible: presenter.lastMessage.length > 0
            implicitHeight: resultText.implicitHeight + 20
            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.ContinuousRect
                radius: 8
                fills: [SkinKit.fade(resultBox.tone, 0.1)]
            }
            Text {
                id: resultText
                x: 10
                y: 10
                width: parent.width - 20
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: presenter.lastMessage
                font.family: page.dress.pageFamily
                font.pixelSize: Skin.style.text.caption.size
                color: resultBox.tone
            }
        }
        // Room for the action bar over the page's bottom.
        Item { implicitHeight: actionBar.height }
    }

    MailActionBar {
        id: actionBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        presenter: presenter
        dress: page.dress
    }

    SkinConfirmDialog {
        objectName: "mailAttachmentsView.cleanDialog"
        anchors.fill: parent
        isPresented: presenter.confirmingClean && page.consoleConfirmation
        title: Texts.t("确认移除这些本地附件？")
        message: Texts.t("只删除本机的附件副本，不会影响邮件服务器上的附件。POP/仅本地存储的邮件可能没有服务器副本；清空废纸篓前可在「删除历史」恢复。")
        confirmTitle: Texts.t("移入废纸篓")
        destructive: true
        onCancel: presenter.cancelClean()
        onConfirm: presenter.confirmClean()
    }
    SkinConfirmAlert {
        id: cleanAlert
        objectName: "mailAttachmentsView.cleanAlert"
        presented: presenter.confirmingClean && !page.consoleConfirmation
        title: Texts.t("确认移除这些本地附件？")
        message: Texts.t("只删除本机的附件副本，不会影响邮件服务器上的附件。POP/仅本地存储的邮件可能没有服务器副本，删除后无法重新下载；清空废纸篓前可在「删除历史」恢复。")
        confirmTitle: Texts.t("移入废纸篓")
        destructive: false
        onCancelled: presenter.cancelClean()
        onConfirmed: presenter.confirmClean()
    }

    SkinSheet {
        id: previewPopup
        objectName: "mailAttachmentsView.preview"
        visible: presenter.previewing
        onClosed: presenter.closePreview()
        background: Item {}
        contentItem: MailAttachmentPreviewSheet {
            // The sheet itself holds the keys as it opens, so that Space reaches the preview.
            focus: true
            presenter: presenter
            dress: page.dress
            consoleConfirmation: page.consoleConfirmation
        }
    }
}
