import QtQuick
import QtQuick.Layouts
import Corvane

// The backup folder could not be read: what is needed, what the page reads, the error
// itself, and a rescan. This system has no access pane to open; the folder's permissions
// decide.
SkinCard {
    id: card

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress

    objectName: "iphoneBackupView.errorCard"
    cornerRadius: 14
    padding: 18

    // The outline is centred on the card's edge, so the surface stands a pixel outside it.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: SkinSurface.ContinuousRect
        radius: 14
        stroke: SkinKit.fade(Skin.palette.orange, 0.35)
        strokeWidth: 1
    }

    contentItem: ColumnLayout {
        spacing: 10
        RowLayout {
            spacing: 6
            SkinSymbol {
                Layout.preferredWidth: size
                Layout.preferredHeight: size
                size: Skin.style.size.section
                name: "exclamationmark.triangle.fill"
                color: Skin.palette.orange
            }
            Text {
                Layout.fillWidth: true
                text: Texts.t("需要读取权限才能查看 MobileSync 目录")
                textFormat: Text.PlainText
                font.family: card.dress.pageFamily
                font.pixelSize: Skin.style.size.section
                font.weight: Font.DemiBold
                color: Skin.palette.orange
                wrapMode: Text.Wrap
            }
        }
        Text {
            Layout.fillWidth: true
            text: Texts.t("无法读取 ~/Library/Application Support/MobileSync/Backup，请检查该文件夹的访问权限。Corvane 仅读取设备型号、备份时间和大小，不读取照片或聊天记录。")
            textFormat: Text.PlainText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "iphoneBackupView.errorText"
            Layout.fillWidth: true
            text: card.presenter.errorMessage
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
        }
        SkinButton {
            objectName: "iphoneBackupView.errorRescan"
            text: Texts.t("重新扫描")
            enabled: !card.presenter.isScanning
            onClicked: card.presenter.rescan()
        }
    }
}
