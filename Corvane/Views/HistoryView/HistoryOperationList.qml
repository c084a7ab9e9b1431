pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Corvane

// The left pane: the listed operations, newest first, or a note when none matches.
Item {
    id: list

    required property HistoryPresenter presenter

    readonly property alias view: view

    objectName: "historyOperationList"

    Text {
        objectName: "historyOperationList.empty"
        // The model's count: the view counts removed rows only when it lays out again.
        visible: list.presenter.operations.count === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        text: Texts.t("没有匹配的操作")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.footnote
        color: Skin.palette.secondaryLabel
    }

    ListView {
        id: view
        objectName: "historyOperationList.view"
        anchors.fill: parent
        anchors.margins: 2
        spacing: 9
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: list.presenter.operations
        ScrollBar.vertical: SkinScrollBar {
            policy: ScrollBar.AsNeeded
        }

        delegate: HistoryOperationRow {
            width: view.width - 10
            onChosen: list.presenter.selectOperation(operationId)
        }
    }
}
