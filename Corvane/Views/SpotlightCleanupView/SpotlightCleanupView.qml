import QtQuick
import QtQuick.Layouts
import Corvane

// The Spotlight page: the size and status of the system's file-name index with its daemon
// and maintenance, and the user's Spotlight cache folders, moved to the Trash after a
// confirmation and recorded in the shared history. The window keeps the model; the page
// talks to its presenter only.
Item {
    id: page

    required property SpotlightCleanupModel keptModel
    required property CleanController cleanController
    property bool loadsOnAppear: true

    readonly property alias presenter: presenter
    readonly property alias cleanAlert: cleanAlert
    readonly property alias rebuildAlert: rebuildAlert
    readonly property alias diagnosticsSheet: diagnosticsPopup
    readonly property SpotlightDress dress: SpotlightSkin.dress(Skin.style)
    readonly property color accent: dress.ownAccent ? dress.ownAccentColor(Skin.palette.dark) : Skin.palette.accent
    readonly property bool consoleConfirmation: Skin.style.confirmationStyle === SkinStyle.ConsoleDesign

    objectName: "spotlightView"
    implicitHeight: frame.implicitHeight

    SpotlightPagePresenter {
        id: presenter
        model: page.keptModel
        cleanController: page.cleanController
        // Qt 6.4's qmllint types Qt.application as the core application, which has no state.
        // qmllint disable type
        active: page.visible && Qt.application.state === Qt.ApplicationActive
        // qmllint enable type
    }

    Component.onCompleted: if (page.loadsOnAppear) presenter.appear()

    Connections {
        target: Qt.application
        function onStateChanged() {
            // As above: qmllint's Qt.application has no state.
            // qmllint disable type
            const active = Qt.application.state === Qt.ApplicationActive
            // qmllint enable type
            if (active && page.visible)
                presenter.becameActive()
        }
    }

    SkinPage {
        id: frame
        anchors.fill: parent
        spacing: 20
        // The padded column reaches 960 on wide windows.
        maximumWidth: 960 - 2 * margin
        outcome: presenter.lastMessage + presenter.errorMessage
        outcomeItem: cacheSection.messages

        SpotlightHeader {
            Layout.fillWidth: true
            accent: page.accent
            dress: page.dress
            title: presenter.indexTitle
        }
        SpotlightIndexCard {
            Layout.fillWidth: true
            presenter: presenter
            accent: page.accent
            dress: page.dress
        }
        SpotlightCacheSection {
            id: cacheSection
            Layout.fillWidth: true
            presenter: presenter
            accent: page.accent
            dress: page.dress
        }
    }

    SkinConfirmDialog {
        objectName: "spotlightView.cleanDialog"
        anchors.fill: parent
        isPresented: presenter.confirmingClean && page.consoleConfirmation
        title: Texts.t("清理选中缓存？")
        message: Texts.t("选中的索引用户缓存会移入废纸篓，可在删除历史中恢复。")
        confirmTitle: Texts.t("清理")
        destructive: true
        onCancel: presenter.cancelClean()
        onConfirm: presenter.confirmClean()
    }
    SkinConfirmAlert {
        id: cleanAlert
        objectName: "spotlightView.cleanAlert"
        presented: presenter.confirmingClean && !page.consoleConfirmation
        title: Texts.t("清理选中缓存？")
        message: Texts.t("选中的索引用户缓存会移入废纸篓，可在删除历史中恢复。")
        confirmTitle: Texts.t("清理")
        onCancelled: presenter.cancelClean()
        onConfirmed: presenter.confirmClean()
    }
    SkinConfirmDialog {
        objectName: "spotlightView.rebuildDialog"
        anchors.fill: parent
        isPresented: presenter.confirmingRebuild && page.consoleConfirmation
        title: Texts.t("重建 locate 索引？")
        message: Texts.t("重建会重新建立索引，可能需要几分钟并占用 CPU 与磁盘。需要管理员授权，且不会删除索引文件。")
        confirmTitle: Texts.t("开始重建")
        destructive: false
        onCancel: presenter.cancelRebuild()
        onConfirm: presenter.confirmRebuild()
    }
    SkinConfirmAlert {
        id: rebuildAlert
        objectName: "spotlightView.rebuildAlert"
        presented: presenter.confirmingRebuild && !page.consoleConfirmation
        title: Texts.t("重建 locate 索引？")
        message: Texts.t("重建会重新建立索引，可能需要几分钟并占用 CPU 与磁盘。需要管理员授权，且不会删除索引文件。")
        confirmTitle: Texts.t("开始重建")
        destructive: false
        onCancelled: presenter.cancelRebuild()
        onConfirmed: presenter.confirmRebuild()
    }

    SkinSheet {
        id: diagnosticsPopup
        objectName: "spotlightView.diagnostics"
        visible: presenter.showsDiagnostics
        defaultItem: (contentItem as SpotlightDiagnosticsSheet).closeButton
        onClosed: presenter.showsDiagnostics = false
        contentItem: SpotlightDiagnosticsSheet {
            presenter: presenter
            dress: page.dress
        }
    }
}
