import QtQuick
import QtQuick.Layouts
import Corvane

// The device backups page: the local iPhone and iPad backups below the backup folder, with a
// storage overview, a filtered and sorted list, the chosen backup's details, and its move to
// the Trash after a confirmation, recorded in the shared history. The window keeps the
// model; the page talks to its presenter only.
SkinPage {
    id: page

    required property IPhoneBackupModel keptModel
    required property CleanController cleanController
    property bool scansOnAppear: true

    readonly property alias presenter: presenter
    readonly property alias deleteAlert: deleteAlert
    readonly property IPhoneBackupDress dress: IPhoneBackupSkin.dress(Skin.style)
    readonly property color accent: dress.accent(Skin.palette)
    readonly property color panelFill: dress.panelFill(Skin.palette)
    readonly property bool consoleConfirmation: Skin.style.confirmationStyle === SkinStyle.ConsoleDesign
    // The list and the detail pane side by side when both fit.
    readonly property bool wide: column.width >= 380 + 16 + 360

    objectName: "iphoneBackupView"
    spacing: 16
    // The padded column reaches 1120 on wide windows.
    maximumWidth: 1120 - 2 * margin

    IPhoneBackupPagePresenter {
        id: presenter
        model: page.keptModel
        cleanController: page.cleanController
    }

    Component.onCompleted: if (page.scansOnAppear) presenter.appear()

    IPhoneBackupHeader {
        Layout.fillWidth: true
        presenter: presenter
        dress: page.dress
        accent: page.accent
    }

    IPhoneBackupErrorCard {
        Layout.fillWidth: true
        visible: presenter.showsErrorCard
        presenter: presenter
        dress: page.dress
    }

    IPhoneBackupBanner {
        Layout.fillWidth: true
        visible: presenter.showsBanner
        presenter: presenter
        dress: page.dress
    }

    SkinCard {
        objectName: "iphoneBackupView.scanningCard"
        Layout.fillWidth: true
        visible: presenter.showsScanningCard
        cornerRadius: 14
        padding: 18
        contentItem: RowLayout {
            spacing: 10
            SkinSpinner {
                running: parent.visible
                // The small control size.
                implicitWidth: 16
                implicitHeight: 16
                color: page.accent
            }
            Text {
                Layout.fillWidth: true
                text: Texts.t("正在扫描本地 iPhone / iPad 备份…")
                textFormat: Text.PlainText
                font.family: page.dress.pageFamily
                font.pixelSize: Skin.style.size.emphasis
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
            }
        }
    }

    IPhoneBackupOverview {
        Layout.fillWidth: true
        visible: presenter.showsContent
        presenter: presenter
        dress: page.dress
        accent: page.accent
        panelFill: page.panelFill
    }

    IPhoneBackupListAndDetail {
        Layout.fillWidth: true
        visible: presenter.showsContent
        presenter: presenter
        dress: page.dress
        accent: page.accent
        panelFill: page.panelFill
        wide: page.wide
        flickable: page.scroll.contentItem as Flickable
    }

    IPhoneBackupEmptyCard {
        Layout.fillWidth: true
        visible: presenter.showsEmptyCard
        presenter: presenter
        dress: page.dress
    }

    Text {
        objectName: "iphoneBackupView.footer"
        text: Texts.t("只读扫描 · 移入废纸篓 · 不读取备份内容")
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.running
        font.weight: Font.Medium
        color: Skin.palette.secondaryLabel
    }

    overlays: [
        SkinConfirmDialog {
            objectName: "iphoneBackupView.deleteDialog"
            anchors.fill: parent
            isPresented: presenter.confirmingDelete && page.consoleConfirmation
            title: Texts.t("移到废纸篓？")
            message: presenter.deleteMessage
            confirmTitle: Texts.t("移到废纸篓")
            destructive: true
            onCancel: presenter.cancelDelete()
            onConfirm: presenter.confirmDelete()
        },
        SkinConfirmAlert {
            id: deleteAlert
            objectName: "iphoneBackupView.deleteAlert"
            presented: presenter.confirmingDelete && !page.consoleConfirmation
            title: Texts.t("移到废纸篓？")
            message: presenter.deleteMessage
            confirmTitle: Texts.t("移到废纸篓")
            restoresFocus: true
            onCancelled: presenter.cancelDelete()
            onConfirmed: presenter.confirmDelete()
        }
    ]
}
