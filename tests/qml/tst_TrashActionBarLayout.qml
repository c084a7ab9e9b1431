import QtQuick
import QtTest
import Corvane

// The Trash page's action bar keeps summary and buttons on one line only when the gap between
// them can hold the line's two gaps and the spacer of at least 8 between them (14 + 8 + 14);
// narrower, the buttons go to a line of their own at the trailing edge.
TestCase {
    id: testCase
    name: "TrashActionBarLayout"
    when: windowShown
    width: 900
    height: 300

    Component {
        id: barComponent
        TrashActionBar {}
    }

    function test_lineChoice_data() {
        return [
            { tag: "room for both gaps and the spacer", spare: 36, narrow: false },
            { tag: "one point short", spare: 35, narrow: true },
            { tag: "room for a single gap and the spacer only", spare: 22, narrow: true },
        ]
    }

    function test_lineChoice(data) {
        const bar = createTemporaryObject(barComponent, testCase.Window.window.contentItem)
        const deleteButton = findChild(bar, "trashView.deleteSelection")
        const emptyButton = findChild(bar, "trashView.emptyTrash")
        verify(deleteButton.visible)
        const buttons = deleteButton.parent
        const summary = findChild(bar, "trashView.actionFigure").parent
        bar.width = summary.implicitWidth + buttons.implicitWidth + data.spare
        compare(bar.narrow, data.narrow)
        // Narrow: the buttons sit below the summary, against the trailing edge.
        if (data.narrow) {
            verify(buttons.y >= 14 + summary.implicitHeight + 12)
            compare(buttons.x + buttons.width, bar.width)
            compare(emptyButton.x + emptyButton.width, buttons.width)
        } else {
            compare(buttons.y, 14 + (Math.max(summary.implicitHeight, buttons.implicitHeight) - buttons.implicitHeight) / 2)
        }
    }
}
