import QtQuick
import QtQuick.Layouts
import Corvane

// The bar at the bottom: what is ticked and what the next step does, "取消全选" and
// "清理所选"; while the chosen items are checked again, a progress note instead.
ColumnLayout {
    id: bar

    required property AIToolsPagePresenter presenter
    required property AIToolsDress dress

    readonly property bool stacked: width - 44 < summary.implicitWidth + buttons.implicitWidth + 20

    objectName: "aiToolsView.cleanBar"
    spacing: 0

    SkinDivider {
        Layout.fillWidth: true
    }
    Rectangle {
        color: SkinKit.fade(Skin.palette.panelBackground, 0.96)
        implicitHeight: content.implicitHeight + 24
        Layout.fillWidth: true

        GridLayout {
            id: content
            x: 22
            y: 12
            width: parent.width - 44
            columns: bar.stacked ? 1 : 3
            columnSpacing: 12
            rowSpacing: 9

            ColumnLayout {
                id: summary
                spacing: 3
                Layout.fillWidth: bar.stacked
                Text {
                    objectName: "aiToolsView.selectionSummary"
                    text: bar.presenter.selectionSummary
                    textFormat: Text.PlainText
                    font.family: bar.dress.pageFamily
                    font.pixelSize: Skin.style.size.emphasis
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Text {
                    objectName: "aiToolsView.selectionHint"
                    text: bar.presenter.selectionHint
                    textFormat: Text.PlainText
                    font.family: bar.dress.pageFamily
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.max(200, content.width - buttons.implicitWidth - 20)
                }
            }
            Item {
                visible: !bar.stacked
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            RowLayout {
                id: buttons
                spacing: 8

                SkinSpinner {
                    visible: bar.presenter.isVerifying
                    running: visible
                    implicitWidth: 16
                    implicitHeight: 16
                }
                Text {
                    objectName: "aiToolsView.verifying"
                    visible: bar.presenter.isVerifying
                    text: Texts.t("正在复核所选项目…")
                    textFormat: Text.PlainText
                    font.family: bar.dress.pageFamily
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                SkinButton {
                    objectName: "aiToolsView.clearSelection"
                    visible: !bar.presenter.isVerifying && bar.presenter.showsClearSelection
                    text: Texts.t("取消全选")
                    onClicked: bar.presenter.clearSelection()
                }
                SkinButton {
                    objectName: "aiToolsView.clean"
                    visible: !bar.presenter.isVerifying
                    primary: true
                    text: Texts.t("清理所选")
                    symbol: "trash"
                    enabled: bar.presenter.cleanEnabled
                    onClicked: bar.presenter.prepareClean()
                }
            }
        }
    }
}
