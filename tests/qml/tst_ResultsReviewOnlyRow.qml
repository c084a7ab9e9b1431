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
