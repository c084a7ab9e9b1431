import QtQuick
import Corvane

// The bar along the bottom of the results page: select the safe items, deselect all, the
// selection's count, size and hint, and the clean button (which only prepares the plan;
// the page confirms it). It keeps its own margins (16 across, 10 down); the page lays it
// under a divider.
//   presenter  the page's ResultsPresenter
// Signals:
//   cleanRequested()  after the clean button asked for a plan
Item {
    id: bar

    property ResultsPresenter presenter

    readonly property alias logic: logic
    readonly property SkinPalette colors: Skin.palette
    readonly property string bodyFont: Skin.style.fonts.page

    signal cleanRequested()

    objectName: "resultsActionBar"
    implicitWidth: buttons.implicitWidth + summary.implicitWidth + cleanButton.implicitWidth + 24 + 32
    implicitHeight: Math.max(buttons.implicitHeight, summary.implicitHeight, cleanButton.implicitHeight) + 20

    ResultPartsActionBar {
        id: logic
        presenter: bar.presenter
        console: Skin.style.console
    }

    Row {
        id: buttons
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        CleanSelectionButton {
            objectName: "resultsActionBar.selectSafe"
            emphasized: true
            symbol: "checkmark.shield"
            text: Texts.t("只选安全项")
            enabled: logic.canSelectSafe
            onClicked: logic.selectSafe()
        }
        CleanSelectionButton {
            objectName: "resultsActionBar.deselectAll"
            emphasized: false
            symbol: "xmark.square"
            text: Texts.t("取消全选")
            enabled: logic.canDeselectAll
            onClicked: logic.deselectAll()
        }
    }

    // Count and size over the hint, right-aligned against the clean button.
    Item {
        id: summary
        readonly property real room: Math.max(0, cleanButton.x - 12 - (buttons.x + buttons.width + 12))
        anchors.right: cleanButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: room
        implicitWidth: Math.max(summaryText.implicitWidth, hintText.implicitWidth)
        implicitHeight: summaryText.implicitHeight + 4 + hintText.implicitHeight
        height: summaryText.height + 4 + hintText.height

        Text {
            id: summaryText
            objectName: "resultsActionBar.summary"
            anchors.right: parent.right
            width: parent.width
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
            text: logic.summaryText
            font.family: bar.bodyFont
            font.pixelSize: Skin.style.size.emphasis
            font.weight: Font.Medium
            color: bar.colors.label
        }
        Text {
            id: hintText
            objectName: "resultsActionBar.hint"
            anchors.right: parent.right
            anchors.top: summaryText.bottom
            anchors.topMargin: 4
            width: parent.width
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            text: logic.hintText
            font.family: bar.bodyFont
            font.pixelSize: Skin.style.size.secondary
            color: bar.colors.secondaryLabel
        }
    }

    SkinButton {
        id: cleanButton
        objectName: "resultsActionBar.clean"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        primary: true
        text: logic.cleanTitle
        enabled: logic.canClean

        HoverHandler {
            id: cleanHover
        }
        SkinToolTip {
            visible: cleanHover.hovered
            text: Texts.t("默认移入废纸篓，清理后可在「历史」里一键恢复。")
        }

        onClicked: {
            logic.clean()
            bar.cleanRequested()
        }
    }
}
