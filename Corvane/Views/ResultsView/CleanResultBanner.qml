import QtQuick
import Corvane

// The report of the last clean under the results header, with undo. Shows itself while
// the presenter has a last operation (the page may override `visible`).
//   presenter  the page's ResultsPresenter; undo restores the reported operation, one
//              restore at a time
//   operation  the operation map to report (defaults to presenter.lastOperation)
// Signals:
//   undoStarted()  after a press of "撤销" started a restore
Item {
    id: banner

    property ResultsPresenter presenter
    property var operation: presenter ? presenter.lastOperation : undefined

    readonly property alias report: report
    readonly property SkinPalette colors: Skin.palette
    // Why the last undo asked for here did not start; empty otherwise.
    readonly property string restoreProblem: presenter ? presenter.restoreProblem : ""
    readonly property bool warns: report.hasFailures || restoreProblem.length > 0
    readonly property color statusColor: warns ? colors.orange : colors.green
    readonly property string bodyFont: Skin.style.fonts.page

    signal undoStarted()

    objectName: "cleanResultBanner"
    visible: presenter !== null && presenter.hasLastOperation
    implicitWidth: 600
    implicitHeight: Math.max(texts.implicitHeight, undoButton.implicitHeight) + 16

    ResultPartsBanner {
        id: report
        presenter: banner.presenter
        operation: banner.operation
    }

    // Puts the keys on "撤销"; false when it cannot be pressed.
    function focusUndo() {
        if (!undoButton.enabled || !banner.visible)
            return false
        undoButton.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    function undo() {
        if (report.undo())
            banner.undoStarted()
    }

    Rectangle {
        anchors.fill: parent
        color: SkinKit.fade(banner.statusColor, 0.08)
    }

    SkinSymbol {
        id: statusSymbol
        objectName: "cleanResultBanner.symbol"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: banner.warns ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
        size: 16
        color: banner.statusColor
    }

    Column {
        id: texts
        anchors.left: statusSymbol.right
        anchors.leftMargin: 10
        anchors.right: undoButton.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            objectName: "cleanResultBanner.summary"
            width: parent.width
            elide: Text.ElideRight
            text: report.summaryText
            font.family: banner.bodyFont
            font.pixelSize: Skin.style.size.section
            color: banner.colors.label
        }
        Text {
            objectName: "cleanResultBanner.trashNote"
            visible: report.showsTrashNote
            width: parent.width
            wrapMode: Text.Wrap
            text: Texts.t("清空废纸篓后才会真正释放空间。")
            font.family: banner.bodyFont
            font.pixelSize: Skin.style.size.running
            color: banner.colors.secondaryLabel
        }
        Text {
            objectName: "cleanResultBanner.failures"
            visible: report.hasFailures
            width: parent.width
            wrapMode: Text.Wrap
            text: report.failureText
            font.family: banner.bodyFont
            font.pixelSize: Skin.style.size.emphasis
            color: banner.colors.secondaryLabel
        }
        Text {
            objectName: "cleanResultBanner.restoreProblem"
            visible: banner.restoreProblem.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: banner.restoreProblem
            textFormat: Text.PlainText
            font.family: banner.bodyFont
            font.pixelSize: Skin.style.size.emphasis
            color: banner.colors.label
        }
    }

    SkinButton {
        id: undoButton
        objectName: "cleanResultBanner.undo"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: Texts.t("撤销")
        enabled: report.canUndo

        HoverHandler {
            id: undoHover
        }
        SkinToolTip {
            visible: undoHover.hovered
            text: Texts.t("把这次清理的项目从废纸篓移回原位置。")
        }

        onClicked: banner.undo()
    }
}
