import QtQuick
import QtQuick.Layouts
import Corvane

// No backup known: not listed yet, or nothing below the backup folder.
SkinCard {
    id: card

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress

    objectName: "iphoneBackupView.emptyCard"
    cornerRadius: 14
    padding: 32

    contentItem: ColumnLayout {
        spacing: 10
        SkinSymbol {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: size
            Layout.preferredHeight: size
            size: Skin.style.display.welcomeTitle
            name: "iphone.slash"
            color: Skin.palette.secondaryLabel
        }
        Text {
            objectName: "iphoneBackupView.emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: card.presenter.emptyTitle
            textFormat: Text.PlainText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.cardTitle
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Texts.t("Linux 不会自动备份 iPhone / iPad：备份工具（如 idevicebackup2）只把备份写进你指定的文件夹。这里只查看 ~/Library/Application Support/MobileSync/Backup 里的备份。")
            textFormat: Text.PlainText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
        }
        SkinButton {
            objectName: "iphoneBackupView.emptyRescan"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            font.pixelSize: Skin.style.size.emphasis
            font.weight: Font.DemiBold
            text: Texts.t("重新扫描")
            onClicked: card.presenter.rescan()
        }
    }
}
