import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The operation history page: header, statistics, search and filter, the operation list and
// the chosen operation's records; restore dialogs, the clear confirmation and its alert.
// Every value comes from the presenter; the page checks the history when it appears, every
// 5 s while shown and when the application becomes active.
SkinFixedPage {
    id: page

    required property HistoryModel historyModel
    required property CleanController cleanController

    readonly property alias presenter: presenter
    readonly property bool monoPage: Skin.style.fonts.monospacedPage

    objectName: "historyView"
    margin: Skin.style.page.listMargin
    frame.objectName: "historyView.content"
    frame.visible: presenter.hasHistory

    HistoryPresenter {
        id: presenter
        historyModel: page.historyModel
        cleanController: page.cleanController
        active: page.visible
    }

    Component.onCompleted: presenter.appear()

    ColumnLayout {
        width: Math.min(parent.width, 1180)
        height: parent.height
        spacing: 14

        HistoryHeader {
            presenter: page.presenter
            Layout.fillWidth: true
        }

        HistoryRestoreNotice {
            presenter: page.presenter
            Layout.fillWidth: true
        }

        RowLayout {
            objectName: "historyView.statistics"
            spacing: 10
            Layout.fillWidth: true

            HistoryStatChip {
                objectName: "historyView.recoverableChip"
                symbol: "arrow.uturn.backward.circle"
                tint: Skin.palette.accent
                title: Texts.t("可恢复")
                value: presenter.recoverableValue
                detail: presenter.recoverableBytes
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            HistoryStatChip {
                objectName: "historyView.expiringChip"
                symbol: "clock.badge.exclamationmark"
                tint: Skin.palette.orange
                title: Texts.t("7 天内到期")
                value: presenter.expiringValue
                detail: Texts.t("保留 30 天")
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            HistoryStatChip {
                objectName: "historyView.failedChip"
                symbol: "exclamationmark.triangle"
                tint: Skin.palette.red
                title: Texts.t("失败待处理")
                value: presenter.failedValue
                detail: Texts.t("查看原因后手动定位")
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
        }

        HistorySearchBar {
            presenter: page.presenter
            Layout.fillWidth: true
        }

        SplitView {
            id: split
            objectName: "historyView.split"
            orientation: Qt.Horizontal
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The list 310 to 430 wide (350 by choice), the detail at least 460. Where
            // the room holds less, the list gives way first (down to 220), then the
            // detail, so both panes always lie whole inside the page.
            readonly property real room: Math.max(0, width - 10)
            readonly property real detailMinimum: Math.max(0, Math.min(460, room - 220))
            readonly property real listMinimum: Math.max(0, Math.min(310, room - detailMinimum))

            handle: Item {
                implicitWidth: 10
            }

            HistoryOperationList {
                presenter: page.presenter
                SplitView.minimumWidth: split.listMinimum
                SplitView.preferredWidth: Math.max(split.listMinimum, Math.min(350, split.room - split.detailMinimum))
                SplitView.maximumWidth: Math.max(split.listMinimum, Math.min(430, split.room - split.detailMinimum))
            }

            HistoryDetail {
                presenter: page.presenter
                SplitView.minimumWidth: split.detailMinimum
                SplitView.fillWidth: true
            }
        }
    }

    overlays: [
        HistoryEmptyState {
            anchors.fill: parent
            visible: !presenter.hasHistory
        },

        HistoryRestoringCard {
            anchors.centerIn: parent
            visible: presenter.isCleaning
            z: 90
        },

        SkinConfirmDialog {
            objectName: "historyView.restoreAllDialog"
            anchors.fill: parent
            isPresented: presenter.restoreAllConfirmShown
            // The dialog's texts are shown as written, as its message is.
            title: "恢复全部历史？"
            message: presenter.restoreAllMessage
            confirmTitle: "全部恢复"
            showsConfirm: presenter.restoreAllAllowed
            destructive: false
            onCancel: presenter.cancelRestoreAll()
            onConfirm: presenter.confirmRestoreAll()
        },

        SkinConfirmDialog {
            objectName: "historyView.clearDialog"
            anchors.fill: parent
            isPresented: presenter.removalPending
            title: Texts.t("清除这条历史记录？")
            message: presenter.removalMessage
            confirmTitle: Texts.t("清除记录")
            destructive: true
            onCancel: presenter.cancelHistoryRemoval()
            onConfirm: presenter.confirmHistoryRemoval()
        },

        HistoryAlert {
            anchors.fill: parent
            isPresented: presenter.hasRemovalError
            title: Texts.t("无法清除历史记录")
            message: presenter.removalError
            onDismissed: presenter.dismissRemovalError()
        }
    ]
}
