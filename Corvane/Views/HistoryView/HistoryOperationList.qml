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
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.text.caption.size
        font.weight: Skin.style.text.caption.weight
        color: Skin.palette.secondaryLabel
    }

    ListView {
        // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
        // the rows changed by its old place, which is gone ("DelegateModel::cancel").
        cacheBuffer: 0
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

        // One Tab stop: it enters at the chosen operation, Up/Down (Home/End) move the ring,
        // Space or Return chooses the operation under it. The row under the ring is shown
        // in the same turn it moves there.
        activeFocusOnTab: count > 0
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        Accessible.role: Accessible.List
        Accessible.name: Texts.t("删除历史")

        onActiveFocusChanged: if (activeFocus) moveTo(list.presenter.operations.indexOf(list.presenter.selectedOperationId))
        Keys.onUpPressed: moveTo(currentIndex - 1)
        Keys.onDownPressed: moveTo(currentIndex + 1)
        Keys.onSpacePressed: chooseCurrent()
        Keys.onReturnPressed: chooseCurrent()
        Keys.onEnterPressed: chooseCurrent()
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home)
                moveTo(0)
            else if (event.key === Qt.Key_End)
                moveTo(count - 1)
            else
                return
            event.accepted = true
        }

        function moveTo(index) {
            if (count === 0)
                return
            currentIndex = Math.max(0, Math.min(count - 1, index))
            positionViewAtIndex(currentIndex, ListView.Contain)
        }

        function chooseCurrent() {
            const row = currentItem as HistoryOperationRow
            if (row)
                list.presenter.selectOperation(row.operationId)
        }

        delegate: HistoryOperationRow {
            id: row
            required property int index
            width: view.width - 10
            onChosen: {
                view.currentIndex = index
                list.presenter.selectOperation(operationId)
            }

            SkinFocusRing {
                objectName: "historyOperationList.focusRing"
                control: view
                current: row.ListView.isCurrentItem
                spread: -2
                radius: 10
            }
        }
    }
}
