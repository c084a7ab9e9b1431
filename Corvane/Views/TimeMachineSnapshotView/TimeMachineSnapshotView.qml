import QtQuick
import QtQuick.Layouts
import Corvane

// The local snapshots page: the snapshots snapper keeps on this machine's volumes, newest
// first on a timeline, the chosen one's details, and its deletion with administrator rights
// after a confirmation. The window keeps the model; the page talks to its presenter only.
Item {
    id: page

    required property TimeMachineSnapshotModel keptModel
    property bool loadsOnAppear: true

    readonly property alias presenter: presenter
    readonly property alias deleteAlert: deleteAlert
    readonly property alias diagnosticsSheet: diagnosticsPopup
    readonly property SpotlightDress dress: SpotlightSkin.dress(Skin.style)
    readonly property color accent: Skin.palette.accent
    readonly property bool wide: frame.column.width >= 290 + 18 + 260
    // The page's scrolling area.
    readonly property Flickable flickable: frame.scroll.contentItem as Flickable

    objectName: "timeMachineView"
    implicitHeight: frame.implicitHeight

    TimeMachinePagePresenter {
        id: presenter
        model: page.keptModel
    }

    Component.onCompleted: if (page.loadsOnAppear) presenter.refresh()

    SkinPage {
        id: frame
        anchors.fill: parent
        spacing: 20
        // The padded column reaches 960 on wide windows.
        maximumWidth: 960 - 2 * margin
        outcome: presenter.notice + presenter.errorText
        outcomeItem: notice

        TimeMachineHeader {
            Layout.fillWidth: true
            accent: page.accent
            dress: page.dress
        }
        TimeMachineVolumeCard {
            Layout.fillWidth: true
            presenter: presenter
            accent: page.accent
            dress: page.dress
        }
        TimeMachineNote {
            id: notice
            objectName: "timeMachineView.notice"
            Layout.fillWidth: true
            visible: presenter.notice.length > 0
            symbol: "info.circle"
            text: presenter.notice
        }
        TimeMachineErrorCard {
            Layout.fillWidth: true
            visible: presenter.errorText.length > 0
            presenter: presenter
            dress: page.dress
        }
        TimeMachineNote {
            objectName: "timeMachineView.intro"
            Layout.fillWidth: true
            visible: presenter.showsList
            symbol: "info.circle"
            text: Texts.t("snapper 会按配置自动回收本地快照。删除会减少本机历史还原点，无法从废纸篓恢复。")
        }
        GridLayout {
            id: arrangement
            objectName: "timeMachineView.arrangement"
            Layout.fillWidth: true
            visible: presenter.showsList
            columns: page.wide ? 2 : 1
            columnSpacing: 18
            rowSpacing: 18
            TimeMachineTimeline {
                Layout.fillWidth: true
                Layout.minimumWidth: page.wide ? 290 : 0
                Layout.alignment: Qt.AlignTop
                presenter: presenter
                accent: page.accent
                dress: page.dress
            }
            TimeMachineDetailColumn {
                Layout.preferredWidth: page.wide ? 260 : -1
                Layout.fillWidth: !page.wide
                Layout.alignment: Qt.AlignTop
                presenter: presenter
                dress: page.dress
                pinned: page.wide
                flickable: page.flickable
                rowTop: frame.column.y + arrangement.y
                rowHeight: arrangement.height
            }
        }
        SkinCard {
            objectName: "timeMachineView.empty"
            Layout.fillWidth: true
            visible: presenter.showsEmpty
            cornerRadius: 14
            padding: 24
            contentItem: ColumnLayout {
                spacing: 10
                TimeMachineNote {
                    Layout.fillWidth: true
                    symbol: "checkmark.circle"
                    headline: true
                    text: Texts.t("没有本地快照")
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Texts.t("未发现可管理的本地还原点。此结果不代表外置备份是否存在。")
                    font.family: page.dress.pageFamily
                    font.pixelSize: Skin.style.text.callout.size
                    color: Skin.palette.secondaryLabel
                }
            }
        }
        SkinCard {
            objectName: "timeMachineView.invitation"
            Layout.fillWidth: true
            visible: presenter.showsInvitation
            cornerRadius: 14
            padding: 24
            contentItem: TimeMachineNote {
                symbol: "clock.arrow.circlepath"
                text: Texts.t("点击读取快照，查看这台电脑的实际还原点。")
            }
        }
        Text {
            objectName: "timeMachineView.footer"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Texts.t("不管理外置备份或系统更新快照。")
            font.family: page.dress.pageFamily
            font.pixelSize: Skin.style.text.caption.size
            color: Skin.palette.secondaryLabel
        }
    }

    SkinConfirmAlert {
        id: deleteAlert
        objectName: "timeMachineView.deleteAlert"
        presented: presenter.confirmingDeletion
        title: Texts.t("删除此本地快照？")
        message: presenter.confirmationMessage
        confirmTitle: Texts.t("删除本地快照")
        destructive: true
        onCancelled: presenter.cancelDeletion()
        onConfirmed: presenter.confirmDeletion()
    }

    SkinSheet {
        id: diagnosticsPopup
        objectName: "timeMachineView.diagnostics"
        visible: presenter.showsDiagnostics
        defaultItem: (contentItem as TimeMachineDiagnosticsSheet).closeButton
        onClosed: presenter.showsDiagnostics = false
        contentItem: TimeMachineDiagnosticsSheet {
            presenter: presenter
            dress: page.dress
        }
    }
}
