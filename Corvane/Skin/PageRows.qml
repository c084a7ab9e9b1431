import QtQuick
import Corvane

// Rows of one height in a scrolling page, built only near the page's view: an item as tall as
// all its rows, over which one list slides and builds the rows that `part` covers (the page's
// shownPart of this item, which follows the view). The keyboard still reaches every row: the
// page reveals the focused row, the part moves with it and the rows beyond are built; the
// rows are stacked in their order, so that Tab goes from one to the next.
Item {
    id: rows

    // The stretch of this item to build, in its units; empty for all of it.
    property rect part
    property alias model: list.model
    property alias delegate: list.delegate
    readonly property alias list: list

    implicitHeight: list.contentHeight

    ListView {
        id: list
        objectName: "pageRows.list"
        // The list covers what is built; nothing is built ahead of it.
        cacheBuffer: 0
        // No current row, which a list keeps built wherever it lies.
        currentIndex: -1
        interactive: false
        width: rows.width
        y: rows.part.height > 0 ? rows.part.y : 0
        // At least one row, whose height gives the whole column's.
        height: Math.max(1, rows.part.height > 0 ? rows.part.height : rows.height)
        contentY: y

        // A row built later goes to the end of the list's children; the focus chain follows
        // the children.
        Connections {
            target: list.contentItem
            function onChildrenChanged() {
                // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
                // qmllint disable type
                Qt.callLater(rows.restack)
                // qmllint enable type
            }
        }
    }

    // Stacks the built rows top to bottom.
    function restack() {
        SkinKit.stackByPlace(list.contentItem)
    }
}
