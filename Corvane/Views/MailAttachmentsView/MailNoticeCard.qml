import QtQuick
import QtQuick.Layouts
import Corvane

// What a clean removes (the local copy, not the mail), and a note when a download folder
// exists but cannot be read.
SkinCard {
    id: card

    property MailAttachmentsPagePresenter presenter
    property SpotlightDress dress

    objectName: "mailAttachmentsView.notice"
    cornerRadius: 12
    padding: 14

    contentItem: RowLayout {
        spacing: 10
        SkinSymbol {
            Layout.alignment: Qt.AlignTop
            implicitWidth: size
            implicitHeight: size
            size: Skin.style.text.body.size
            name: "paperclip"
            color: Skin.palette.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Texts.t("删除的是本机缓存，不是邮件本身")
                font.family: card.dress.pageFamily
                font.pixelSize: Skin.style.text.callout.size
                font.weight: Font.Medium
                color: Skin.palette.label
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Texts.t("对于 IMAP/iCloud 账户，再次打开邮件时会重新下载附件；POP 账户或仅本地保存的邮件可能只有这一份副本，删除后无法恢复。")
                font.family: card.dress.pageFamily
                font.pixelSize: Skin.style.text.caption.size
                color: Skin.palette.secondaryLabel
            }
            Text {
                objectName: "mailAttachmentsView.permissionNote"
                Layout.fillWidth: true
                visible: card.presenter.permissionLimited
                wrapMode: Text.Wrap
                text: Texts.t("Mail Downloads 文件夹无法读取：本账户没有读取它的权限。")
                font.family: card.dress.pageFamily
                font.pixelSize: Skin.style.text.caption2.size
                font.weight: Skin.style.text.caption2.weight
                color: Skin.palette.orange
            }
        }
    }
}
