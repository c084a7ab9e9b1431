import QtQuick
import QtTest
import Corvane
import CorvaneTestKit
import CorvaneTest

// A results row of a find the clean would refuse: it says why, offers the file manager, and
// neither its box nor its header's box ticks anything. Beside it, an ordinary row ticks.
Item {
    id: root
    width: 900
    height: 400

    ShellPreview {
        id: preview
        content: "junk"
    }

    ResultsPresenter {
        id: resultsPresenter
        scanController: preview.shell.scanController
        cleanController: preview.shell.cleanController
        pageState: preview.shell.resultsState
    }

    Component {
        id: rowComponent
        ResultsListRow {
            width: root.width
            presenter: resultsPresenter
            index: 0
            rowKind: 2
            category: "bigFile"
            categorySymbol: "doc"
            groupId: "big:/home/Desktop"
            title: "film.mov"
            countText: ""
            sizeText: "4 KB"
            collapsed: false
            selectionState: 0
            selected: false
            focused: false
            itemId: ""
            path: ""
            kindSymbol: "doc"
            ownerApp: ""
            itemIndex: 0
            indexText: "[001]"
            risk: "safe"
            keptCopyText: ""
            keptCopyTooltip: ""
            helpText: ""
            accessibleValue: "film.mov"
            distinction: ""
            reviewOnly: false
            reviewReason: ""
        }
    }

    // The main window at its smallest, for the width its results list gives a row.
    Component {
        id: smallWindow
        Item {
            width: 1000
            height: 690
            RootView {
                anchors.fill: parent
                shell: preview.shell
                Component.onCompleted: navigator.selection = "clean"
            }
        }
    }

    TestCase {
        name: "ResultsReviewOnlyRow"
        when: windowShown

        readonly property AppShell shell: preview.shell
        readonly property string reason: "位于受保护的位置，仅供查看，清理时不会移动。"

        function init() {
            TestDesktop.clear()
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            shell.scanController.setCategorySelected("", false)
        }

        // A row for the first found item, shown as `reviewOnly` says.
        function makeRow(kind, reviewOnly) {
            const first = shell.scanController.items.get(0)
            const row = createTemporaryObject(rowComponent, root, {
                rowKind: kind,
                category: first.category,
                itemId: first.id,
                path: first.path,
                reviewOnly: reviewOnly,
                reviewReason: reviewOnly ? reason : ""
            })
            verify(row)
            tryVerify(() => row.implicitHeight > 0)
            return row
        }

        function test_reviewOnlyItemShowsWhyAndCannotBeTicked() {
            const row = makeRow(2, true)
            const reasonText = findChild(row, "resultItemRow.reviewReason")
            verify(reasonText.visible)
            compare(reasonText.text, reason)
            const reveal = findChild(row, "resultItemRow.reveal")
            verify(reveal.visible)
            compare(reveal.text, "在文件管理器中显示")

            mouseClick(findChild(row, "resultItemRow.checkbox"))
            compare(shell.scanController.selectedCount, 0)

            mouseClick(reveal)
            compare(TestDesktop.revealed, [row.path])
            compare(shell.scanController.selectedCount, 0)
        }

        // The width an item row gets in the results list of a 1000 px wide window.
        function smallWindowRowWidth() {
            const window = createTemporaryObject(smallWindow, root)
            verify(window)
            let width = 0
            tryVerify(() => {
                for (let i = 0; i < 40; ++i) {
                    const cell = findChild(window, "resultsList.row." + i)
                    if (cell && cell.rowKind === 2 && cell.width > 0) {
                        width = cell.width
                        return true
                    }
                }
                return false
            })
            return width
        }

        // The reason wraps in the room the row leaves it, never in a sliver beside the button,
        // and the button stays inside the row without covering it.
        function test_reasonKeepsAReadableWidth_data() {
            // Width 0: the small window's.
            return [
                { tag: "1000 px window", width: 0, lines: 2 },
                { tag: "narrower", width: 260, lines: 3 },
                { tag: "wide", width: 750, lines: 1 }
            ]
        }

        function test_reasonKeepsAReadableWidth(data) {
            const width = data.width > 0 ? data.width : smallWindowRowWidth()
            verify(width > 0)
            const row = makeRow(2, true)
            row.width = width
            const reasonText = findChild(row, "resultItemRow.reviewReason")
            const reveal = findChild(row, "resultItemRow.reveal")
            tryVerify(() => reasonText.width > 0 && reveal.width > 0)
            waitForRendering(row)
            const tenCharacters = 10 * reasonText.font.pixelSize
            verify(reasonText.width >= Math.min(reasonText.implicitWidth, tenCharacters),
                   "reason " + reasonText.width + " px wide in a row of " + width)
            verify(reasonText.lineCount <= data.lines, "reason on " + reasonText.lineCount + " lines")

            const reasonBox = reasonText.mapToItem(row, 0, 0, reasonText.width, reasonText.height)
            const revealBox = reveal.mapToItem(row, 0, 0, reveal.width, reveal.height)
            verify(reasonBox.x + reasonBox.width <= row.width)
            verify(revealBox.x >= 0 && revealBox.x + revealBox.width <= row.width,
                   "button from " + revealBox.x + " to " + (revealBox.x + revealBox.width) + " of " + row.width)
            const apart = revealBox.x >= reasonBox.x + reasonBox.width || revealBox.y >= reasonBox.y + reasonBox.height
            verify(apart, "the button covers the reason")
            verify(revealBox.y + revealBox.height <= row.height, "the row is tall enough for the button")
        }

        function test_ordinaryItemTicksAndOffersNoReview() {
            const row = makeRow(2, false)
            verify(!findChild(row, "resultItemRow.review").visible)
            mouseClick(findChild(row, "resultItemRow.checkbox"))
            compare(shell.scanController.selectedCount, 1)
        }

        function test_headerOfReviewOnlyFindsTicksNothing() {
            for (const reviewOnly of [true, false]) {
                shell.scanController.setCategorySelected("", false)
                const header = makeRow(0, reviewOnly)
                mouseClick(findChild(header, "resultsList.headerBox"))
                compare(shell.scanController.selectedCount > 0, !reviewOnly, "reviewOnly " + reviewOnly)
            }
        }
    }
}
