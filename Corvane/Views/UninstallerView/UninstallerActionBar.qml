import QtQuick
import QtQuick.Layouts
import Corvane

// The foot of the apps mode while an app is chosen: what an uninstall removes, the button
// that asks for it, the privileged move's progress with its cancel, the way to the file
// manager after a permission refusal, and where removed items go.
Item {
    id: bar

    required property UninstallerPagePresenter presenter

    // The totals and the button side by side when their ideal widths fit the bar (the
    // range line unwrapped, the minimum gap, the button's natural width); else the totals
    // stack above a full-width button.
    readonly property real rowIdealWidth: Math.max(headlineRow.implicitWidth, rangeMetrics.advanceWidth)
                                          + 14 + 8 + 14 + uninstall.implicitWidth
    readonly property bool stacked: rowIdealWidth > column.width

    objectName: "uninstallerActionBar"
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10

        RowLayout {
            objectName: "uninstallerActionBar.running"
            visible: bar.presenter.showsRunningWarning
            spacing: 6
            SkinSymbol {
                name: "exclamationmark.triangle.fill"
                width: Skin.style.size.running
                height: Skin.style.size.running
                size: Skin.style.size.running
                color: Skin.palette.orange
            }
            Text {
                text: Texts.t("请先退出该应用")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.orange
            }
        }

        GridLayout {
            id: row
            columns: bar.stacked ? 1 : 3
            columnSpacing: 14
            rowSpacing: 10
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 5
                Layout.fillWidth: true
                RowLayout {
                    id: headlineRow
                    spacing: 8
                    Text {
                        objectName: "uninstallerActionBar.headline"
                        text: bar.presenter.headline
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.pageFigure
                        font.weight: Font.DemiBold
                        color: Skin.palette.label
                        Layout.alignment: Qt.AlignBaseline
                    }
                    Text {
                        text: Texts.t("卸载范围")
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                        Layout.alignment: Qt.AlignBaseline
                    }
                }
                TextMetrics {
                    id: rangeMetrics
                    font: range.font
                    text: range.text
                }
                Text {
                    id: range
                    objectName: "uninstallerActionBar.range"
                    text: bar.presenter.rangeLine
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            Item {
                visible: !bar.stacked
                Layout.minimumWidth: 8
            }
            UninstallerActionButton {
                id: uninstall
                objectName: "uninstallerActionBar.uninstall"
                text: bar.presenter.actionTitle
                busy: bar.presenter.isWorking
                stacked: bar.stacked
                enabled: bar.presenter.actionEnabled
                onClicked: bar.presenter.requestUninstall()
                Layout.fillWidth: bar.stacked
            }
        }

        Text {
            objectName: "uninstallerActionBar.phase"
            visible: bar.presenter.showsPhase
            text: bar.presenter.phaseMessage
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 10
            visible: bar.presenter.showsApproveHelper || bar.presenter.showsCancelAuthorization
            SkinButton {
                objectName: "uninstallerActionBar.approveHelper"
                visible: bar.presenter.showsApproveHelper
                text: Texts.t("批准辅助服务")
                onClicked: bar.presenter.approveHelper()
            }
            SkinButton {
                objectName: "uninstallerActionBar.cancelAuthorization"
                visible: bar.presenter.showsCancelAuthorization
                text: Texts.t("取消本次卸载")
                onClicked: bar.presenter.cancelAuthorization()
            }
        }
        SkinButton {
            objectName: "uninstallerActionBar.reveal"
            visible: bar.presenter.showsReveal
            text: Texts.t("在文件管理器中显示")
            symbol: "folder"
            onClicked: bar.presenter.revealSelected()
        }

        RowLayout {
            spacing: 6
            SkinSymbol {
                name: "arrow.uturn.backward"
                width: Skin.style.size.secondary
                height: Skin.style.size.secondary
                size: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
            Text {
                text: bar.presenter.footnote
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }
    }
}
