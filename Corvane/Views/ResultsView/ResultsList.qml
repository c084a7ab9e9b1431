pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The middle column of the results page: the search field, the usage hint and the grouped
// list, one flat ListView over category headers, group headers and items (only the rows on
// screen are built), or the no-match state. A secondary click opens the item menu beside
// its row.
Item {
    id: column

    required property ResultsPresenter presenter
    property AppSettings settings
    property string pageFont: Fonts.sans

    readonly property alias listView: list

    // "打开设置" in the no-match state.
    signal settingsRequested()
    // After "重置筛选" in the no-match state cleared every filter.
    signal filtersReset()

    objectName: "resultsList"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SkinSearchField {
            id: search
            objectName: "resultsList.search"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            placeholderText: Texts.t("搜索名称或路径")
            placeholderTextColor: Skin.palette.secondaryLabel
            radius: Skin.style.controlDesign === SkinStyle.DesktopDesign ? 6 : 3
            focusStroke: SkinKit.fade(Skin.palette.accent, 0.7)
            text: column.presenter.query
            onTextEdited: column.presenter.query = text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 6
            SkinSymbol {
                name: "cursorarrow"
                size: 11
                color: Skin.palette.secondaryLabel
            }
            Text {
                Layout.fillWidth: true
                text: Texts.t("点击行查看详情 · 勾选框选择清理")
                elide: Text.ElideRight
                font.family: column.pageFont
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }

        ResultsDivider {
            Layout.fillWidth: true
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "resultsList.list"
                anchors.fill: parent
                visible: column.presenter.hasSections
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built
                // after a rescan by its old place, which is gone ("DelegateModel::cancel").
                cacheBuffer: 0
                model: column.presenter.rows
                // Shown whenever the rows are taller than the view.
                ScrollBar.vertical: SkinScrollBar {
                    policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }

                // Tab stops on the list; the arrows move between rows, Home and End go to the
                // first and the last, Page Down and Page Up a page on, Space ticks the current
                // row, Return opens a header or shows an item's details and the menu key (or
                // Shift+F10) opens an item's menu.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: true
                highlightMoveDuration: 0
                Accessible.role: Accessible.List
                Accessible.name: Texts.t("清理清单")
                // Reached by the keys with no current row (a new filter resets the rows), the
                // keys start on the item the inspector shows when it is listed, else on the
                // first row, so the ring shows where they are; with one (after an undo, say,
                // that moved the rows), that row comes into view.
                KeyboardFocus {
                    id: listKeys
                    target: list
                    onVisualChanged: {
                        if (!listKeys.visual || list.count === 0)
                            return
                        if (list.currentIndex < 0) {
                            const shown = column.presenter.focusedItemID.length > 0
                                        ? column.presenter.rows.indexOfItem(column.presenter.focusedItemID) : -1
                            list.currentIndex = Math.max(0, shown)
                        }
                        list.revealCurrent()
                    }
                }
                // Whatever made another row current (an arrow, Home, End, a page key, Tab into the
                // list), it is shown whole while the list has the keys.
                onCurrentIndexChanged: if (activeFocus) revealCurrent()
                // A view made shorter (a notice or the after-clean banner above it, a smaller
                // window) keeps it shown too.
                onHeightChanged: if (activeFocus) revealCurrent()
                Keys.onSpacePressed: (list.currentItem as ResultsListRow)?.tick()
                Keys.onReturnPressed: (list.currentItem as ResultsListRow)?.act()
                Keys.onEnterPressed: (list.currentItem as ResultsListRow)?.act()
                Keys.onPressed: event => {
                    const row = list.currentItem as ResultsListRow
                    const menuKey = event.key === Qt.Key_Menu
                                  || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)
                    if (menuKey && row && row.rowKind === 2) {
                        menuPopup.atRow = true
                        column.presenter.openContextMenu(row.itemId)
                        menuPopup.atRow = false
                        event.accepted = true
                    } else if ((event.key === Qt.Key_Home || event.key === Qt.Key_End) && list.count > 0) {
                        // The view's own ends first, which it knows exactly, then the row.
                        if (event.key === Qt.Key_Home)
                            list.positionViewAtBeginning()
                        else
                            list.positionViewAtEnd()
                        list.currentIndex = event.key === Qt.Key_Home ? 0 : list.count - 1
                        list.revealCurrent()
                        event.accepted = true
                    } else if ((event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp)
                               && event.modifiers === Qt.NoModifier && list.count > 0) {
                        list.pageBy(event.key === Qt.Key_PageDown ? 1 : -1)
                        event.accepted = true
                    }
                }

                // Brings the current row into view, built and whole. The view places it itself
                // (positionViewAtIndex builds the rows of the place it moves to and keeps within its
                // extents); a row placed from an estimate of the rows' heights, which are many
                // (headers, items of one to three lines), is placed again by its real place once
                // built, until it holds.
                function revealCurrent() {
                    if (currentIndex < 0 || currentIndex >= count)
                        return
                    forceLayout()
                    for (let pass = 0; pass < 4; ++pass) {
                        const row = itemAtIndex(currentIndex)
                        if (row && row.y >= contentY - 0.5 && row.y + row.height <= contentY + height + 0.5)
                            return
                        positionViewAtIndex(currentIndex, ListView.Contain)
                        forceLayout()
                    }
                }

                // Page Down and Page Up: the row a page further on becomes current, where the
                // current one stood in the view; the last or the first row once the view goes
                // no further.
                function pageBy(direction) {
                    if (currentIndex < 0) {
                        currentIndex = direction > 0 ? count - 1 : 0
                        return
                    }
                    revealCurrent()
                    const row = itemAtIndex(currentIndex)
                    const offset = row ? row.y + row.height / 2 - contentY : height / 2
                    const before = contentY
                    const lowest = originY + Math.max(0, contentHeight - height)
                    contentY = Math.max(originY, Math.min(lowest, before + direction * height))
                    forceLayout()
                    let next = indexAt(width / 2, contentY + offset)
                    if (contentY === before || next < 0)
                        next = direction > 0 ? count - 1 : 0
                    else if (next === currentIndex)
                        next = Math.max(0, Math.min(count - 1, next + direction))
                    currentIndex = next
                    revealCurrent()
                }

                delegate: ResultsListRow {
                    width: list.width
                    presenter: column.presenter
                    pageFont: column.pageFont
                }

                // A new order or a new result replaces every row: the old scroll position
                // means nothing then. Show the focused item when it is still listed, else
                // the top.
                function placeAfterReset() {
                    forceLayout()
                    const focusedRow = column.presenter.focusedItemID.length > 0
                                     ? column.presenter.rows.indexOfItem(column.presenter.focusedItemID) : -1
                    if (focusedRow < 0) {
                        positionViewAtBeginning()
                        return
                    }
                    positionViewAtIndex(focusedRow, ListView.Center)
                    // Rows built just now may still settle their height: look once more.
                    Qt.callLater(() => {
                        if (focusedRow < count)
                            positionViewAtIndex(focusedRow, ListView.Contain)
                    })
                }

                // After the view has taken in the reset itself.
                Connections {
                    target: column.presenter.rows
                    function onModelReset() {
                        list.positionViewAtBeginning()
                        settle.restart()
                    }
                }
                Timer {
                    id: settle
                    interval: 0
                    onTriggered: list.placeAfterReset()
                }
            }

            ResultsEmptyState {
                objectName: "resultsList.noMatch"
                anchors.fill: parent
                visible: !column.presenter.hasSections
                presenter: column.presenter
                settings: column.settings
                noMatch: true
                onOpenSettingsRequested: column.settingsRequested()
                onResetFiltersRequested: {
                    column.presenter.riskFilter = ""
                    column.filtersReset()
                }
            }
        }
    }

    // The item menu of the row that a secondary click (or the menu key) chose; one at a time.
    // After a secondary click it stands beside the row (after its trailing edge when the
    // window has room there), centred on it; opened by the menu key, at the middle of the
    // row, as a right click there would place a menu, so that it never lands over the sidebar
    // beside a row as wide as the list. Kept inside the window either way. Its entries take
    // the keys; the focus goes back to the list when it closes.
    SkinMenu {
        id: menuPopup

        readonly property string itemID: column.presenter.contextItemID
        // The id the popup was opened for, kept until it has closed.
        property string shownID: ""
        // While the menu key asks for the menu: at the row rather than beside it.
        property bool atRow: false

        objectName: "resultsList.menuPopup"
        padding: 0
        closesOnTrigger: false

        onItemIDChanged: {
            if (itemID.length === 0) {
                if (opened)
                    close()
                return
            }
            shownID = itemID
            // By the keys, the current row (built even out of view), brought into view first.
            const current = list.currentItem as ResultsListRow
            const keysRow = atRow && current !== null && current.itemId === itemID
            if (keysRow)
                list.revealCurrent()
            const row = column.presenter.rows.indexOfItem(itemID)
            const rowItem = keysRow ? current : row >= 0 ? list.itemAtIndex(row) : null
            if (rowItem && atRow)
                openAt(rowItem, rowItem.width / 2, rowItem.height / 2)
            else
                openFor(rowItem ? rowItem : column, false)
        }
        onClosed: column.presenter.contextMenuDismissed(shownID)

        background: Item {}
        contentItem: CleanItemContextMenu {
            item: column.presenter.contextItem || ({})
            presenter: column.presenter
            settings: column.settings
            onInspect: column.presenter.focusItem(menuPopup.shownID)
            onClose: column.presenter.clearContextItem()
            onExclude: column.presenter.setExcludeItem(menuPopup.shownID)
        }
    }
}
