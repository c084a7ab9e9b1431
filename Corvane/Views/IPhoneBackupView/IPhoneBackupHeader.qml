import QtQuick
import QtQuick.Layouts
import Corvane

// The page's header: the console banner (in the skins that have one), the icon tile, the
// title with its subtitle and the rescan button.
ColumnLayout {
    id: header

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress
    property color accent

    objectName: "iphoneBackupView.header"
    spacing: 10

    RowLayout {
        objectName: "iphoneBackupView.consoleBanner"
        visible: header.dress.showsConsoleBanner
        spacing: 6
        Layout.fillWidth: true
        Text {
            text: "◢ IPHONE.BACKUP // LOCAL.VAULT"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            font.letterSpacing: 0.7
            color: header.accent
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Text {
            text: "READ.ONLY · TRASH.SAFE"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            font.letterSpacing: 0.7
            color: Skin.palette.secondaryLabel
        }
    }

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        SkinSurface {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 42
            implicitHeight: 42
            shape: SkinSurface.ContinuousRect
            radius: 11
            fills: [SkinKit.fade(header.accent, 0.1)]
            SkinSymbol {
                anchors.centerIn: parent
                width: size
                height: size
                size: 24
                name: "iphone"
                color: header.accent
            }
        }

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Text {
                text: Texts.t("iPhone 备份")
                textFormat: Text.PlainText
                font.family: header.dress.titleFamily
                font.pixelSize: Skin.style.display.welcomeTitle
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                Layout.fillWidth: true
                text: Texts.t("查看这台电脑上的本地 iPhone / iPad 备份，确认后移到废纸篓。")
                textFormat: Text.PlainText
                font.family: header.dress.pageFamily
                font.pixelSize: Skin.style.size.cardTitle
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
            }
        }

        SkinButton {
            objectName: "iphoneBackupView.rescan"
            Layout.alignment: Qt.AlignTop
            text: Texts.t("重新扫描")
            symbol: header.presenter.isScanning ? "" : "arrow.clockwise"
            busy: header.presenter.isScanning
            font.pixelSize: Skin.style.size.emphasis
            font.weight: Font.DemiBold
            labelSpacing: 6
            enabled: header.presenter.rescanEnabled
            onClicked: header.presenter.rescan()
        }
    }
}
