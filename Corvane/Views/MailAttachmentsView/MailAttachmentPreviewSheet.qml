import QtQuick
import QtQuick.Layouts
import Corvane

// One attachment up close: its name, folder, kind and size, the embedded preview, and show
// in the file manager, open with the default application, and its move to the Trash after a
// confirmation (the page moves it and records the clean).
ConsoleSheetChrome {
    id: sheet

    property MailAttachmentsPagePresenter presenter
    property SpotlightDress dress
    property bool consoleConfirmation: false
    readonly property var item: presenter ? presenter.preview : ({})
    readonly property string path: item.path || ""

    objectName: "mailAttachmentPreviewSheet"
    showsHazard: true
    implicitWidth: 760
    implicitHeight: 560
    width: 760
    height: 560

    Keys.onEscapePressed: sheet.presenter.closePreview()
    // Audio and video pause and resume by Space from the moment the sheet opens; a button with
    // the focus keeps Space for itself.
    Keys.onSpacePressed: event => event.accepted = preview.togglePlayback()

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 3
                Text {
                    visible: sheet.console
                    text: "◢ CORVANE // MAIL.PREVIEW  ● READ.ONLY"
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    font.bold: true
                    font.letterSpacing: 0.8
                    color: Skin.palette.accent
                }
                Text {
                    objectName: "mailAttachmentPreviewSheet.name"
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    textFormat: Text.PlainText
                    text: sheet.item.name || ""
                    font.family: sheet.dress.titleFamily
                    font.pixelSize: Skin.style.display.figureSmall
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Text {
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    textFormat: Text.PlainText
                    text: sheet.item.folder || ""
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                }
            }
            Text {
                objectName: "mailAttachmentPreviewSheet.kind"
                visible: sheet.console
                text: "[" + String(sheet.item.kindTitle || "").toUpperCase() + "]"
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.bold: true
                color: Skin.palette.accent
            }
            Text {
                text: sheet.item.sizeText || ""
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
            SkinButton {
                objectName: "mailAttachmentPreviewSheet.close"
                text: sheet.console ? Texts.t("[CLOSE] 关闭") : Texts.t("关闭")
                onClicked: sheet.presenter.closePreview()
            }
        }

        SkinDivider {
            Layout.fillWidth: true
        }
        QuickLookFileView {
            id: preview
            Layout.fillWidth: true
            Layout.fillHeight: true
            url: sheet.path
        }
        SkinDivider {
            Layout.fillWidth: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 8
            RowLayout {
                visible: sheet.console
                spacing: 8
                Text {
                    text: "LOCAL.ONLY"
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.tag
                    font.bold: true
                    font.letterSpacing: 0.6
                    color: Skin.palette.accent
                }
                Text {
                    text: "//"
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.tag
                    font.bold: true
                    font.letterSpacing: 0.6
                    color: SkinKit.fade(Skin.palette.accent, 0.4)
                }
                Text {
                    text: "DELETE → TRASH"
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.tag
                    font.bold: true
                    font.letterSpacing: 0.6
                    color: Skin.palette.secondaryLabel
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                SkinButton {
                    objectName: "mailAttachmentPreviewSheet.reveal"
                    text: sheet.console ? Texts.t("[REVEAL] 文件管理器") : Texts.t("在文件管理器中显示")
                    onClicked: sheet.presenter.reveal(sheet.path)
                }
                SkinButton {
                    objectName: "mailAttachmentPreviewSheet.open"
                    text: sheet.console ? Texts.t("[OPEN] 默认应用") : Texts.t("用默认应用打开")
                    onClicked: sheet.presenter.openWithDefaultApp(sheet.path)
                }
                Item { Layout.fillWidth: true }
                SkinButton {
                    objectName: "mailAttachmentPreviewSheet.delete"
                    danger: true
                    text: sheet.console ? Texts.t("[EXECUTE] 删除此附件") : Texts.t("删除此附件")
                    enabled: !sheet.presenter.isCleaning
                    onClicked: sheet.presenter.requestPreviewDelete()
                }
            }
        }
    }

    SkinConfirmDialog {
        objectName: "mailAttachmentPreviewSheet.deleteDialog"
        anchors.fill: parent
        z: 10
        isPresented: sheet.presenter.confirmingPreviewDelete && sheet.consoleConfirmation
        title: Texts.t("删除此附件？")
        message: Texts.t("只删除本地副本，不影响服务器上的邮件。POP/仅本地邮件可能没有服务器副本；清空废纸篓前可在「删除历史」恢复。")
        confirmTitle: Texts.t("移入废纸篓")
        destructive: true
        onCancel: sheet.presenter.cancelPreviewDelete()
        onConfirm: sheet.presenter.confirmPreviewDelete()
    }
    SkinConfirmAlert {
        objectName: "mailAttachmentPreviewSheet.deleteAlert"
        presented: sheet.presenter.confirmingPreviewDelete && !sheet.consoleConfirmation
        title: Texts.t("删除此附件？")
        message: Texts.t("只删除本地副本，不影响服务器上的邮件。POP/仅本地邮件可能没有服务器副本；清空废纸篓前可在「删除历史」恢复。")
        confirmTitle: Texts.t("移入废纸篓")
        destructive: true
        onCancelled: sheet.presenter.cancelPreviewDelete()
        onConfirmed: sheet.presenter.confirmPreviewDelete()
    }
}
