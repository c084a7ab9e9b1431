import QtQuick
import QtQuick.Layouts
import Corvane

// The bar pinned below the page: how many copies are chosen and their size, select all,
// clear, and the clean button that asks for confirmation first.
Rectangle {
    id: bar

    required property DuplicatePagePresenter presenter
    readonly property alias selectAllButton: selectAllButton
    readonly property alias cleanButton: cleanButton

    signal selectAll()
    signal clearSelection()
    signal clean()

    objectName: "duplicateFilesView.selectionBar"
    implicitHeight: layout.implicitHeight + 24
    color: SkinKit.fade(Skin.palette.panelBackground, 0.96)

    Rectangle {
        width: parent.width
        height: 0.5
        color: Skin.palette.glow
    }

    RowLayout {
        id: layout
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Rectangle {
            implicitWidth: summary.implicitWidth + 20
            implicitHeight: 28
            radius: 14
            color: SkinKit.fade(Skin.palette.accent, 0.08)
            Row {
                id: summary
                anchors.centerIn: parent
                spacing: 6
                Text {
                    objectName: "duplicateFilesView.selectionSummary"
                    text: bar.presenter.selectionSummary
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.emphasis
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Text {
                    objectName: "duplicateFilesView.selectionBytes"
                    text: bar.presenter.selectionBytes
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.emphasis
                    color: Skin.palette.secondaryLabel
                }
            }
        }
        Item { Layout.fillWidth: true }
        SkinButton {
            id: selectAllButton
            objectName: "duplicateFilesView.selectAll"
            text: Texts.t("全选")
            symbol: "checkmark.square"
            enabled: bar.presenter.selectAllEnabled
            onClicked: bar.selectAll()
        }
        SkinButton {
            objectName: "duplicateFilesView.clearSelection"
            text: Texts.t("取消全选")
            symbol: "xmark.square"
            enabled: bar.presenter.clearSelectionEnabled
            onClicked: bar.clearSelection()
        }
        SkinButton {
            id: cleanButton
            objectName: "duplicateFilesView.clean"
            primary: true
            text: bar.presenter.cleanTitle
            enabled: bar.presenter.cleanEnabled
            onClicked: bar.clean()
        }
    }
}
