import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The results page by keys alone, on the preview's fixture home at the minimum window size:
// an item's menu and the header's menus open on their first entry and move, act and close by
// keys with the focus back where it was, the item menu at its row; after a clean the keys are
// on 撤销, after the undo and after 重置筛选 on the list with its ring, in a console skin and
// in classic.
Item {
    id: root
    width: 1000
    height: 690

    ShellPreview {
        id: preview
        content: "junk"
    }

    ResultsView {
        id: view
        anchors.fill: parent
        scanController: preview.shell.scanController
        cleanController: preview.shell.cleanController
        resultsState: preview.shell.resultsState
        settings: preview.shell.settings
    }

    // The page open before the scan has found anything, as when the user starts a scan.
    Component {
        id: freshPage
        Item {
            property alias preview: freshPreview
            property alias view: freshView
            anchors.fill: parent
            ShellPreview {
                id: freshPreview
                content: "junk"
            }
            ResultsView {
                id: freshView
                anchors.fill: parent
                scanController: freshPreview.shell.scanController
                cleanController: freshPreview.shell.cleanController
                resultsState: freshPreview.shell.resultsState
                settings: freshPreview.shell.settings
            }
        }
    }

    KeysTestCase {
        name: "ResultsKeys"
        when: windowShown

        readonly property AppShell shell: preview.shell

        // Each function starts on the page as the user first sees it after a scan: every item
        // listed (no search text, category or risk filter, nothing collapsed), no menu open, the
        // list at its top with no current row, in classic; whatever a function that failed
        // midway left behind is taken away after it.
        function init() {
            cleanPage()
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            tryVerify(() => list().count > 3)
            compare(view.presenter.visibleCount, shell.scanController.itemCount, "every item listed")
        }
        function cleanup() {
            cleanPage()
        }
        function cleanPage() {
            for (const name of ["resultsList.menuPopup", "resultsHeader.sortMenu"]) {
                const popup = findChild(view, name)
                if (popup.visible)
                    popup.close()
                tryVerify(() => !popup.visible, 2000, name + " closes")
            }
            if (shell.cleanController.hasPendingPlan)
                view.presenter.dismissPendingPlan()
            view.presenter.resetFilters()
            view.presenter.expandAll()
            view.presenter.focusedItemID = ""
            root.Window.window.Skin.skin = "classic"
            const rows = list()
            rows.currentIndex = -1
            rows.positionViewAtBeginning()
        }

        // A search text that matches no found item. The fixture lies in a temporary folder with a
        // random name, and the search looks at whole paths: a fixed text ("zq") matches all of
        // them now and then. The random part holds five pairs of letters: one of six is free of it.
        function textMatchingNothing() {
            const items = shell.scanController.items
            const paths = []
            for (let i = 0; i < items.count; ++i)
                paths.push(items.get(i).path.toLowerCase())
            for (const text of ["zq", "qz", "jx", "xj", "vq", "qv"]) {
                if (!paths.some(path => path.includes(text)))
                    return text
            }
            fail("every text is part of a found item's path")
        }

        function list() {
            return findChild(view, "resultsList.list")
        }

        function focused() {
            return root.Window.activeFocusItem
        }

        // The list with the keys, its current row the first item row.
        function focusFirstItemRow() {
            const rows = list()
            rows.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(() => rows.activeFocus)
            for (let i = 0; i < rows.count; ++i) {
                rows.currentIndex = i
                if (rows.currentItem && rows.currentItem.rowKind === 2)
                    return rows.currentItem
            }
            fail("no item row")
        }

        function entry(name) {
            return findChild(findChild(view, "resultsList.menuPopup").contentItem, "cleanItemContextMenu." + name)
        }

        function test_itemMenuByKeys_data() {
            return [
                { tag: "menu key", key: Qt.Key_Menu, modifiers: Qt.NoModifier },
                { tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier },
            ]
        }
        function test_itemMenuByKeys(data) {
            const row = focusFirstItemRow()
            const id = row.itemId
            const popup = findChild(view, "resultsList.menuPopup")
            pressOn(row, data.key, data.modifiers)
            tryVerify(() => popup.opened)
            compare(view.presenter.contextItemID, id)
            tryVerify(() => entry("inspect").activeFocus, 2000, "the first entry has the keys")
            verify(entry("inspect").highlighted)

            pressOn(entry("inspect"), Qt.Key_Down)
            verify(entry("delete").activeFocus, "Down goes to the next entry")
            verify(!entry("inspect").highlighted)
            pressOn(entry("delete"), Qt.Key_End)
            verify(entry("copy").activeFocus, "End goes to the last")
            pressOn(entry("copy"), Qt.Key_Down)
            verify(entry("copy").activeFocus, "Down stops at the last")
            pressOn(entry("copy"), Qt.Key_Up)
            verify(entry("exclude").activeFocus)
            pressOn(entry("exclude"), Qt.Key_Home)
            verify(entry("inspect").activeFocus, "Home goes to the first")
            pressOn(entry("inspect"), Qt.Key_Up)
            verify(entry("inspect").activeFocus, "Up stops at the first")
            pressOn(entry("inspect"), Qt.Key_Tab)
            verify(entry("delete").activeFocus, "Tab stays in the menu")

            // Escape closes it; the keys are back on the list, on the same row.
            pressOn(entry("delete"), Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            compare(view.presenter.contextItemID, "")
            tryVerify(() => list().activeFocus, 2000, "the focus back on the list")
            compare(list().currentItem.itemId, id)

            // Return on 选中此文件 ticks the item and closes the menu; Space on it again unticks.
            const before = shell.scanController.isSelected(id)
            pressOn(list().currentItem, data.key, data.modifiers)
            tryVerify(() => popup.opened)
            tryVerify(() => entry("inspect").activeFocus, 3000, "reopened on the first entry: " + focused())
            pressOn(entry("inspect"), Qt.Key_Down)
            pressOn(entry("delete"), Qt.Key_Down)
            verify(entry("select").activeFocus)
            pressOn(entry("select"), Qt.Key_Return)
            tryVerify(() => !popup.visible)
            compare(shell.scanController.isSelected(id), !before)
            tryVerify(() => list().activeFocus)
            compare(list().currentItem.itemId, id)
            pressOn(list().currentItem, data.key, data.modifiers)
            tryVerify(() => popup.opened)
            tryVerify(() => entry("inspect").activeFocus, 3000, "reopened on the first entry: " + focused())
            pressOn(entry("inspect"), Qt.Key_Down)
            pressOn(entry("delete"), Qt.Key_Down)
            verify(entry("select").activeFocus)
            pressOn(entry("select"), Qt.Key_Space)
            tryVerify(() => !popup.visible)
            compare(shell.scanController.isSelected(id), before)
            tryVerify(() => list().activeFocus)
        }

        // The menu key and Shift+F10 open the item menu at the row, as a right click in its
        // middle would: not beside a row as wide as its list, over the category sidebar.
        // Near the bottom it opens upwards, still over the row.
        function test_itemMenuByKeysOpensAtTheRow_data() {
            return [
                { tag: "menu key, top row", key: Qt.Key_Menu, modifiers: Qt.NoModifier, last: false },
                { tag: "Shift+F10, top row", key: Qt.Key_F10, modifiers: Qt.ShiftModifier, last: false },
                { tag: "menu key, bottom row", key: Qt.Key_Menu, modifiers: Qt.NoModifier, last: true },
                { tag: "Shift+F10, bottom row", key: Qt.Key_F10, modifiers: Qt.ShiftModifier, last: true },
            ]
        }
        function test_itemMenuByKeysOpensAtTheRow(data) {
            const rows = list()
            let row = focusFirstItemRow()
            if (data.last) {
                // The lowest item row wholly in view.
                const bottom = rows.contentY + rows.height
                for (let i = rows.currentIndex; i < rows.count; ++i) {
                    const candidate = rows.itemAtIndex(i)
                    if (!candidate || candidate.y + candidate.height > bottom)
                        break
                    if (candidate.rowKind === 2)
                        row = candidate
                }
                rows.currentIndex = row.index
                verify(row.mapToItem(null, 0, 0).y > root.height / 2, "a row in the lower half")
            }
            const popup = findChild(view, "resultsList.menuPopup")
            pressOn(row, data.key, data.modifiers)
            tryVerify(() => popup.opened)
            const menu = popup.contentItem
            waitForRendering(menu)
            const at = menu.mapToItem(null, 0, 0)
            const rowAt = row.mapToItem(null, 0, 0)
            const middle = row.mapToItem(null, row.width / 2, row.height / 2)
            const where = "menu " + at.x + "," + at.y + " " + menu.width + "x" + menu.height
                        + " row " + rowAt.x + "," + rowAt.y + " " + row.width + "x" + row.height
            verify(at.x >= rowAt.x && at.x <= rowAt.x + row.width, "across from the row: " + where)
            verify(at.x <= middle.x && at.x + menu.width >= middle.x && at.y <= middle.y
                   && at.y + menu.height >= middle.y, "over the row's middle: " + where)
            if (!data.last)
                verify(at.y >= rowAt.y && at.y <= rowAt.y + row.height, "its corner in the row: " + where)
            verify(at.x >= 0 && at.y >= 0 && at.x + menu.width <= root.width && at.y + menu.height <= root.height,
                   "inside the window: " + where)
            pressOn(entry("inspect"), Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            tryVerify(() => rows.activeFocus, 2000, "the focus back on the list")
        }

        function ringOf(item) {
            for (let i = 0; i < item.children.length; ++i) {
                if (item.children[i].isFocusRing === true)
                    return item.children[i]
            }
            return null
        }

        // The item menu's entries draw no hover or press of their own, in the desktop and a
        // console skin; the entry with the keys shows its ring.
        function test_itemMenuEntriesShowOnlyTheKeys_data() {
            return [ { tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" } ]
        }
        function test_itemMenuEntriesShowOnlyTheKeys(data) {
            root.Window.window.Skin.skin = data.skin
            const row = focusFirstItemRow()
            const popup = findChild(view, "resultsList.menuPopup")
            pressOn(row, Qt.Key_Menu)
            tryVerify(() => popup.opened)
            tryVerify(() => entry("inspect").activeFocus, 2000, "the first entry has the keys")
            const look = item => {
                const fill = findChild(item, "skinMenuEntry.fill")
                verify(fill)
                const ring = ringOf(item)
                return [fill.color.a, fill.border.color.a, ring !== null && ring.visible]
            }
            compare(look(entry("inspect")), [0, 0, true], "the keys: a ring, no tint")

            const copy = entry("copy")
            mouseMove(copy, copy.width / 2, copy.height / 2)
            tryVerify(() => copy.hovered)
            compare(look(copy), [0, 0, false], "under the pointer")
            mousePress(copy, copy.width / 2, copy.height / 2)
            compare(look(copy), [0, 0, false], "pressed")
            mouseMove(copy, copy.width / 2, -200, -1, Qt.LeftButton)
            mouseRelease(copy, copy.width / 2, -200)
            verify(popup.opened, "let go outside the entry")

            pressOn(entry("inspect"), Qt.Key_Down)
            compare(look(entry("delete")), [0, 0, true], "the keys moved on")
            compare(look(entry("inspect")), [0, 0, false])
            pressOn(entry("delete"), Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            root.Window.window.Skin.skin = "classic"
        }

        // Typing in the search field filters the rows anew; Tab from the field brings the keys
        // into the list on a row that shows the ring, with no arrow pressed first.
        function test_tabFromSearchShowsTheRing() {
            const page = createTemporaryObject(freshPage, root)
            verify(page)
            const rows = findChild(page.view, "resultsList.list")
            verify(page.preview.scanNow())
            tryVerify(() => rows.count > 3)
            const search = findChild(page.view, "resultsList.search")
            search.forceActiveFocus(Qt.TabFocusReason)
            const scan = page.preview.shell.scanController
            const path = scan.items.get(scan.items.count - 1).path
            const word = path.substring(path.lastIndexOf("/") + 1)
            for (const ch of word)
                pressOn(search, ch)
            tryCompare(page.view.presenter, "query", word)
            tryVerify(() => rows.count > 0)
            pressOn(search, Qt.Key_Tab)
            verify(rows.activeFocus, "Tab reaches the list: " + focused())
            verify(rows.currentItem !== null, "the list has a current row")
            const ring = findChild(rows.currentItem, "resultsList.focusRing")
            tryVerify(() => ring.shown, 2000, "the current row shows the ring")
            verify(rows.currentItem.y + rows.currentItem.height > rows.contentY
                   && rows.currentItem.y < rows.contentY + rows.height, "the current row is in view")
        }

        function currentRowShowsTheRing() {
            const row = list().currentItem
            return row !== null && findChild(row, "resultsList.focusRing").shown
        }

        // The list's current row of `page` (the shared view when none) is built, lies wholly in
        // view above the action bar, and shows the ring (unless `unringed`: a menu has the keys);
        // once now and again after the next frame, when the view has settled.
        function verifyCurrentRowShown(where, unringed, page) {
            const shown = page === undefined ? view : page
            const rows = findChild(shown, "resultsList.list")
            const check = when => {
                const row = rows.currentItem
                verify(row !== null, where + when + ": a current row")
                verify(rows.itemAtIndex(rows.currentIndex) === row, where + when + ": the current row is built in view")
                const bar = findChild(shown, "resultsActionBar")
                const top = rows.mapToItem(null, 0, 0).y
                const bottom = Math.min(rows.mapToItem(null, 0, rows.height).y, bar.mapToItem(null, 0, 0).y)
                const at = row.mapToItem(null, 0, 0).y
                verify(at >= top - 0.5 && at + row.height <= bottom + 0.5,
                       where + when + ": row " + rows.currentIndex + " of " + rows.count + " at " + at + "–"
                       + (at + row.height) + ", the view " + top + "–" + bottom)
                const ring = findChild(row, "resultsList.focusRing")
                verify(unringed || (ring.shown && ring.visible), where + when + ": the ring")
            }
            check("")
            // A frame, if anything is still to be drawn; none comes when nothing changed.
            waitForRendering(rows, 500)
            check(", settled")
        }

        // The rows built in the view of `page` (the shared view when none) fill it: the top row
        // starts at or above the view's top, each row begins where the one above it ends, and
        // the rows reach the view's bottom (or the list's end); once now and again after the
        // next frame.
        function verifyRowsFillTheView(where, page) {
            const rows = findChild(page === undefined ? view : page, "resultsList.list")
            const check = when => {
                const top = rows.contentY
                const bottom = top + rows.height
                const shown = []
                const built = rows.contentItem.children
                for (let i = 0; i < built.length; ++i) {
                    const child = built[i]
                    if (child.rowKind !== undefined && child.visible && child.y + child.height > top
                            && child.y < bottom)
                        shown.push(child)
                }
                shown.sort((a, b) => a.y - b.y)
                verify(shown.length > 0, where + when + ": rows in view")
                const rowsAt = shown.map(row => row.index + "@" + Math.round(row.y - top)).join(" ")
                verify(shown[0].y <= top + 0.5, where + when + ": an empty band of " + (shown[0].y - top)
                       + " px above row " + shown[0].index + " at the view's top (" + rowsAt + ")")
                verify(shown[0].index === 0 || rows.indexAt(rows.width / 2, top + 0.5) === shown[0].index,
                       where + when + ": the top row is the view's own (" + rowsAt + ")")
                for (let i = 1; i < shown.length; ++i) {
                    const above = shown[i - 1]
                    verify(shown[i].index === above.index + 1 && Math.abs(shown[i].y - above.y - above.height) < 0.5,
                           where + when + ": row " + shown[i].index + " right below row " + above.index
                           + " (" + rowsAt + ")")
                }
                const last = shown[shown.length - 1]
                verify(last.y + last.height >= bottom - 0.5 || last.index === rows.count - 1,
                       where + when + ": the rows reach the view's bottom (" + rowsAt + ")")
                // And they are drawn: no stretch of the view, taller than a row's own empty
                // margins, shows nothing but one colour.
                // (The whole window: an item's own grab starts at its place in its parent.)
                const image = grabImage(root)
                const origin = rows.mapToItem(null, 0, 0)
                const left = Math.ceil(origin.x)
                const right = Math.floor(origin.x + rows.width) - 12
                let run = 0
                let longest = 0
                let at = 0
                for (let y = Math.ceil(origin.y); y < Math.floor(origin.y + rows.height); ++y) {
                    const first = image.pixel(left + 4, y)
                    let plain = true
                    for (let x = left + 8; x < right && plain; x += 4)
                        plain = Qt.colorEqual(image.pixel(x, y), first)
                    run = plain ? run + 1 : 0
                    if (run > longest) {
                        longest = run
                        at = y - run + 1
                    }
                }
                verify(longest < 40, where + when + ": " + longest + " px of the view at " + (at - origin.y)
                       + " drawn empty (" + rowsAt + ")")
            }
            check("")
            waitForRendering(rows, 500)
            check(", settled")
        }

        // Tab into the list, Home, two pages down, End: the last row shows and the rows above it
        // fill the view up to its top, also after Up and Up; End right after Home too, in
        // classic and a console skin.
        function test_endAfterPagesFillsTheView_data() {
            return [
                { tag: "classic", skin: "classic", pages: 2 },
                { tag: "eva", skin: "eva", pages: 2 },
                { tag: "classic, End from the top", skin: "classic", pages: 0 },
                { tag: "eva, End from the top", skin: "eva", pages: 0 },
            ]
        }
        function test_endAfterPagesFillsTheView(data) {
            root.Window.window.Skin.skin = data.skin
            waitForRendering(view)
            const rows = list()
            const search = findChild(view, "resultsList.search")
            search.forceActiveFocus(Qt.TabFocusReason)
            pressOn(search, Qt.Key_Tab)
            verify(rows.activeFocus, "Tab reaches the list: " + focused())
            pressOn(rows, Qt.Key_Home)
            compare(rows.currentIndex, 0)
            verifyRowsFillTheView("Home")
            for (let page = 1; page <= data.pages; ++page) {
                pressOn(rows, Qt.Key_PageDown)
                verifyCurrentRowShown("Page Down " + page)
                verifyRowsFillTheView("Page Down " + page)
            }
            pressOn(rows, Qt.Key_End)
            compare(rows.currentIndex, rows.count - 1, "End goes to the last row")
            verifyCurrentRowShown("End")
            verifyRowsFillTheView("End")
            for (let step = 1; step <= 2; ++step) {
                pressOn(rows, Qt.Key_Up)
                compare(rows.currentIndex, rows.count - 1 - step)
                verifyCurrentRowShown("Up " + step)
                verifyRowsFillTheView("Up " + step)
            }
        }

        // Down alone, from the first row to well past the view's first page: each new current
        // row lies whole in view above the action bar, ringed, the rows filling the view, in
        // classic and a console skin.
        function test_downAloneKeepsTheCurrentRowInView_data() {
            return [ { tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" } ]
        }
        function test_downAloneKeepsTheCurrentRowInView(data) {
            root.Window.window.Skin.skin = data.skin
            waitForRendering(view)
            const rows = list()
            const search = findChild(view, "resultsList.search")
            search.forceActiveFocus(Qt.TabFocusReason)
            pressOn(search, Qt.Key_Tab)
            compare(rows.currentIndex, 0)
            verifyCurrentRowShown("Tab into the list")
            // The first row below the view's first page, and ten more.
            const firstPage = rows.indexAt(rows.width / 2, rows.contentY + rows.height - 1)
            verify(firstPage > 3, "a page of rows: " + firstPage)
            for (let step = 1; step <= firstPage + 10; ++step) {
                pressOn(rows, Qt.Key_Down)
                compare(rows.currentIndex, step)
                verifyCurrentRowShown("Down " + step)
            }
            verify(rows.contentY > rows.originY, "the view went down")
            verifyRowsFillTheView("Down past the first page")
        }

        // The wheel takes the view past the current row, leaving it cut at the view's top or
        // far above it: the menu key brings the row back whole into view and opens the item
        // menu over it, in classic and a console skin.
        function test_menuKeyBringsBackARowAboveTheView_data() {
            return [
                { tag: "classic, cut at the top", skin: "classic", far: false },
                { tag: "eva, cut at the top", skin: "eva", far: false },
                { tag: "classic, far above", skin: "classic", far: true },
                { tag: "eva, far above", skin: "eva", far: true },
            ]
        }
        function test_menuKeyBringsBackARowAboveTheView(data) {
            root.Window.window.Skin.skin = data.skin
            waitForRendering(view)
            const rows = list()
            const row = focusFirstItemRow()
            const id = row.itemId
            verifyCurrentRowShown("the first item row")
            // A few notches down, until the view has left the row's top behind.
            for (let notch = 0; notch < 20 && rows.contentY <= row.y + (data.far ? rows.height : 0); ++notch) {
                mouseWheel(rows, rows.width / 2, rows.height / 2, 0, -120)
                tryVerify(() => !rows.moving, 3000, "the wheel's scroll ends")
            }
            if (!data.far) {
                // Where a wheel can also stop: half of the row above the view.
                rows.contentY = row.y + row.height / 2
                verify(rows.itemAtIndex(rows.currentIndex) === row, "the row is still built")
            } else {
                verify(rows.itemAtIndex(rows.currentIndex) === null, "the row has left the view")
            }
            verify(rows.activeFocus, "the keys still on the list")
            compare(rows.currentItem.itemId, id)
            const popup = findChild(view, "resultsList.menuPopup")
            pressOn(rows, Qt.Key_Menu)
            tryVerify(() => popup.opened)
            compare(view.presenter.contextItemID, id)
            verifyCurrentRowShown("the menu key", true)
            const shown = rows.currentItem
            const menu = popup.contentItem
            waitForRendering(menu)
            const at = menu.mapToItem(null, 0, 0)
            const middle = shown.mapToItem(null, shown.width / 2, shown.height / 2)
            verify(at.x <= middle.x && at.x + menu.width >= middle.x && at.y <= middle.y && at.y + menu.height >= middle.y,
                   "the menu " + at.x + "," + at.y + " " + menu.width + "x" + menu.height + " over the row's middle "
                   + middle.x + "," + middle.y)
            pressOn(entry("inspect"), Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            tryVerify(() => rows.activeFocus, 2000, "the keys back on the list")
            verifyCurrentRowShown("after the menu")
            verifyRowsFillTheView("after the menu")
        }

        // Rows of three heights (category headers, group headers, items) in a short window: End,
        // Home, Page Down, Page Up and the arrows each leave the new current row built, whole in
        // view above the action bar and ringed, in classic and a console skin, over all the rows
        // and over one category's 32 (where the short headers on top make the view guess the
        // rows below too low); the menu key then opens the item menu over that row.
        function test_currentRowStaysInView_data() {
            return [
                { tag: "classic, every row", skin: "classic", category: "" },
                { tag: "eva, every row", skin: "eva", category: "" },
                { tag: "classic, one category", skin: "classic", category: "developer" },
                { tag: "eva, one category", skin: "eva", category: "developer" },
            ]
        }
        function test_currentRowStaysInView(data) {
            root.Window.window.Skin.skin = data.skin
            view.presenter.resultCategory = data.category
            waitForRendering(view)
            const rows = list()
            const heights = new Set()
            for (let i = 0; i < 6; ++i)
                heights.add(Math.round(rows.itemAtIndex(i).height))
            verify(heights.size >= 3, "rows of several heights: " + [...heights])
            const search = findChild(view, "resultsList.search")
            search.forceActiveFocus(Qt.TabFocusReason)
            pressOn(search, Qt.Key_Tab)
            verifyCurrentRowShown("Tab into the list")

            pressOn(rows, Qt.Key_End)
            compare(rows.currentIndex, rows.count - 1, "End goes to the last row")
            verifyCurrentRowShown("End")

            // The menu key: the item menu over the last row, not beside the column; also after
            // the wheel took the view away from the row, which comes back into view first.
            const row = rows.currentItem
            compare(row.rowKind, 2, "the last row is an item")
            const popup = findChild(view, "resultsList.menuPopup")
            for (const scrolledAway of [false, true]) {
                const where = scrolledAway ? "scrolled away" : "in view"
                if (scrolledAway) {
                    rows.positionViewAtBeginning()
                    verify(rows.itemAtIndex(rows.currentIndex) === null, "the view away from the current row")
                }
                pressOn(rows, Qt.Key_Menu)
                tryVerify(() => popup.opened)
                compare(view.presenter.contextItemID, row.itemId)
                verifyCurrentRowShown("the menu key, " + where, true)
                const menu = popup.contentItem
                waitForRendering(menu)
                const at = menu.mapToItem(null, 0, 0)
                const middle = row.mapToItem(null, row.width / 2, row.height / 2)
                verify(at.x <= middle.x && at.x + menu.width >= middle.x && at.y <= middle.y
                       && at.y + menu.height >= middle.y,
                       where + ": the menu " + at.x + "," + at.y + " " + menu.width + "x" + menu.height
                       + " over the row's middle " + middle.x + "," + middle.y)
                pressOn(entry("inspect"), Qt.Key_Escape)
                tryVerify(() => !popup.visible)
                tryVerify(() => rows.activeFocus, 2000, "the keys back on the list")
                verifyCurrentRowShown("after the menu, " + where)
            }

            pressOn(rows, Qt.Key_Home)
            compare(rows.currentIndex, 0, "Home goes to the first row")
            verifyCurrentRowShown("Home")

            let before = rows.currentIndex
            for (let page = 1; page <= 4; ++page) {
                pressOn(rows, Qt.Key_PageDown)
                verify(rows.currentIndex > before, "Page Down " + page + " goes further down")
                verifyCurrentRowShown("Page Down " + page)
                before = rows.currentIndex
            }
            for (let step = 1; step <= 3; ++step) {
                pressOn(rows, Qt.Key_Down)
                compare(rows.currentIndex, before + step)
                verifyCurrentRowShown("Down " + step)
            }
            pressOn(rows, Qt.Key_End)
            before = rows.currentIndex
            for (let page = 1; page <= 3; ++page) {
                pressOn(rows, Qt.Key_PageUp)
                verify(rows.currentIndex < before, "Page Up " + page + " goes further up")
                verifyCurrentRowShown("Page Up " + page)
                before = rows.currentIndex
            }
            for (let step = 1; step <= 3; ++step) {
                pressOn(rows, Qt.Key_Up)
                compare(rows.currentIndex, before - step)
                verifyCurrentRowShown("Up " + step)
            }

            // Page keys at the ends reach the first and the last row.
            pressOn(rows, Qt.Key_Home)
            pressOn(rows, Qt.Key_PageUp)
            compare(rows.currentIndex, 0)
            verifyCurrentRowShown("Page Up at the top")
            for (let page = 0; page < rows.count && rows.currentIndex < rows.count - 1; ++page)
                pressOn(rows, Qt.Key_PageDown)
            compare(rows.currentIndex, rows.count - 1, "Page Down reaches the last row")
            verifyCurrentRowShown("Page Down to the end")
        }

        // 重置筛选 in the header and in the list's no-match state takes itself away: the keys go
        // to the list, whose current row shows the ring at once, in a console skin and classic.
        function test_resetFiltersPutsTheKeysOnTheList_data() {
            return [
                { tag: "header, eva", skin: "eva", button: "header" },
                { tag: "header, classic", skin: "classic", button: "header" },
                { tag: "no match, eva", skin: "eva", button: "noMatch" },
                { tag: "no match, classic", skin: "classic", button: "noMatch" },
            ]
        }
        function test_resetFiltersPutsTheKeysOnTheList(data) {
            root.Window.window.Skin.skin = data.skin
            const search = findChild(view, "resultsList.search")
            search.forceActiveFocus(Qt.TabFocusReason)
            const text = textMatchingNothing()
            for (const ch of text)
                pressOn(search, ch)
            tryCompare(view.presenter, "query", text)
            tryCompare(list(), "count", 0)
            const reset = data.button === "header"
                        ? findChild(view, "resultsHeader.reset")
                        : findChild(findChild(view, "resultsList.noMatch"), "resultsEmptyState.action")
            tryVerify(() => reset.visible)
            reset.forceActiveFocus(Qt.TabFocusReason)
            pressOn(reset, Qt.Key_Space)
            compare(view.presenter.query, "")
            verify(list().count > 3)
            tryVerify(() => list().activeFocus, 2000, "the keys on the list: " + focused())
            tryVerify(() => currentRowShowsTheRing(), 2000, "the current row shows the ring")
            root.Window.window.Skin.skin = "classic"
        }

        // 排序 opens its menu on the first order; Down and Return choose the next one, and the
        // keys come back to the button.
        function test_sortMenuByKeys() {
            const button = findChild(view, "resultsHeader.sort")
            const menu = findChild(view, "resultsHeader.sortMenu")
            const options = view.presenter.sortOptions
            verify(options.length >= 2)
            view.presenter.sort = options[0].value
            button.forceActiveFocus(Qt.TabFocusReason)
            pressOn(button, Qt.Key_Space)
            tryVerify(() => menu.opened)
            const entries = menu.keysList.entries()
            compare(entries.length, options.length)
            tryVerify(() => entries[0].activeFocus, 2000, "the first order has the keys")
            verify(entries[0].checked)
            pressOn(entries[0], Qt.Key_Down)
            verify(entries[1].activeFocus)
            pressOn(entries[1], Qt.Key_Return)
            tryVerify(() => !menu.visible)
            compare(view.presenter.sort, options[1].value)
            tryVerify(() => button.activeFocus, 2000, "the focus back on 排序")
            view.presenter.sort = options[0].value
        }

        // 排除此路径 on the last row by the keys: the notice above the list makes the view shorter,
        // and the row that is current then still lies whole in view with its ring. On a page of
        // its own: the notice stays with the page.
        function test_excludeKeepsTheCurrentRowInView_data() {
            return [ { tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" } ]
        }
        function test_excludeKeepsTheCurrentRowInView(data) {
            root.Window.window.Skin.skin = data.skin
            const page = createTemporaryObject(freshPage, root)
            verify(page)
            verify(page.preview.scanNow())
            const rows = findChild(page.view, "resultsList.list")
            tryVerify(() => rows.count > 3)
            waitForRendering(page.view)
            rows.forceActiveFocus(Qt.TabFocusReason)
            pressOn(rows, Qt.Key_End)
            verifyCurrentRowShown("End", false, page.view)
            const excluded = rows.currentItem.itemId
            const notice = findChild(page.view, "resultsView.excludedNotice")
            verify(!notice.visible)
            const heightBefore = rows.height
            const popup = findChild(page.view, "resultsList.menuPopup")
            const entry = name => findChild(popup.contentItem, "cleanItemContextMenu." + name)
            pressOn(rows, Qt.Key_Menu)
            tryVerify(() => popup.opened)
            tryVerify(() => entry("inspect").activeFocus, 2000, "the first entry has the keys")
            pressOn(entry("inspect"), Qt.Key_End)
            pressOn(entry("copy"), Qt.Key_Up)
            verify(entry("exclude").activeFocus)
            pressOn(entry("exclude"), Qt.Key_Return)
            tryVerify(() => !popup.visible)
            tryVerify(() => notice.visible && rows.height < heightBefore, 2000, "the notice above a shorter list")
            tryVerify(() => rows.activeFocus, 2000, "the keys back on the list")
            verify(page.view.presenter.rows.indexOfItem(excluded) < 0, "the excluded item has left the list")
            verifyCurrentRowShown("after 排除此路径", false, page.view)
        }

        // Return in the confirmation moves the selection; the keys go to 撤销. Space on it
        // undoes the clean; the keys go to the list, whose current row is in view with its ring,
        // for the first item and for the last (the banner above the list has made it shorter).
        function test_focusAfterCleanAndUndo_data() {
            return [
                { tag: "eva", skin: "eva", last: false },
                { tag: "classic", skin: "classic", last: false },
                { tag: "eva, the last row", skin: "eva", last: true },
                { tag: "classic, the last row", skin: "classic", last: true },
            ]
        }
        function test_focusAfterCleanAndUndo(data) {
            root.Window.window.Skin.skin = data.skin
            const found = shell.scanController.itemCount
            let row = focusFirstItemRow()
            if (data.last) {
                pressOn(list(), Qt.Key_End)
                row = list().currentItem
                compare(row.rowKind, 2)
            }
            pressOn(row, Qt.Key_Space)
            tryVerify(() => shell.scanController.isSelected(row.itemId))
            view.presenter.prepareCleanItem(row.itemId)
            tryVerify(() => shell.cleanController.hasPendingPlan)
            const confirm = data.skin === "classic" ? findChild(view, "resultsView.cleanAlert").confirmButton
                                                    : findChild(findChild(view, "resultsView.confirmDialog"), "confirmConfirm")
            pressOn(confirm, Qt.Key_Return, Qt.NoModifier, "the confirmation has the keys")
            tryVerify(() => !shell.cleanController.isCleaning && shell.cleanController.hasLastOperation, 20000)
            compare(shell.scanController.itemCount, found - 1)
            const undo = findChild(view, "cleanResultBanner.undo")
            tryVerify(() => undo.activeFocus, 5000, "the keys on 撤销 after the clean")
            const ring = findChild(undo, "skinFocusRing")
            tryVerify(() => ring.shown, 2000, "撤销 shows the ring")

            pressOn(undo, Qt.Key_Space)
            tryVerify(() => list().activeFocus, 20000, "the keys on the list after the undo")
            tryVerify(() => currentRowShowsTheRing(), 2000, "the list's current row shows the ring")
            verifyCurrentRowShown("after the undo")
            verify(!shell.cleanController.isCleaning)
            verify(preview.scanNow())
            compare(shell.scanController.itemCount, found)
            root.Window.window.Skin.skin = "classic"
        }
    }
}
