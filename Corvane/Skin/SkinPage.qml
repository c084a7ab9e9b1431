import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The frame of a scrolling page: the skin's page background, a scrolling column set in by
// the page margin and no wider than the page's maximum, and the title size, all from the
// skin's record (Skin.style.page). Pages fill the column; sheets and pickers go beside it
// through `overlays`.
Item {
    id: page

    property real margin: Skin.style.page.margin
    property real maximumWidth: Skin.style.page.maximumWidth
    property bool showsHazard: true
    // For the page's title in its header.
    property int titleSize: Skin.style.page.titleSize
    property alias spacing: column.spacing
    property alias scroll: scroll
    property alias column: column
    default property alias content: column.data
    // Items laid over the whole page (dialogs, pickers), outside the scrolling column.
    property alias overlays: overlayLayer.data
    // What the page reports after an action (a clean's result, a skip reason) and the item of
    // the column that shows it: each new report scrolls that item into view.
    property string outcome
    property Item outcomeItem: null
    // Room kept free at the view's bottom (a bar laid over the page there).
    property real bottomInset: 0

    // The whole content, for pictures; the window and the pages scroll instead.
    implicitHeight: column.implicitHeight + 2 * margin

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: page.showsHazard
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        // Page Up and Page Down that no item of the column took scroll the page by a view,
        // less a line.
        Keys.onPressed: event => {
            if ((event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp) && event.modifiers === Qt.NoModifier)
                event.accepted = page.scrollByPage(event.key === Qt.Key_PageDown ? 1 : -1)
        }
        contentWidth: availableWidth
        // The column and the margins above and below it, so the end of the page can be reached.
        contentHeight: column.implicitHeight + 2 * page.margin
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            id: column
            x: page.margin
            y: page.margin
            width: Math.min(page.maximumWidth, scroll.availableWidth - 2 * page.margin)
        }
    }

    Item {
        id: overlayLayer
        anchors.fill: parent
    }

    // The page follows the keyboard: when the ring goes to an item of the column that lies
    // (partly) out of view, the column moves just enough to show it with a small margin.
    readonly property Flickable flickable: scroll.contentItem as Flickable
    readonly property real revealMargin: 12

    SkinFocusFollower {
        id: follower
        flickable: page.flickable
        container: column
        revealMargin: page.revealMargin
        bottomInset: page.bottomInset
    }

    // Shows an item of the column (a list's current row) as the keyboard would.
    function reveal(item) {
        follower.reveal(item)
    }

    // By a view's height less a line, down (1) or up (-1); false when the view cannot move.
    function scrollByPage(direction) {
        const flick = page.flickable
        if (!flick)
            return false
        const lowest = flick.originY + Math.max(0, flick.contentHeight - flick.height)
        const y = Math.max(flick.originY, Math.min(lowest, flick.contentY + direction * Math.max(40, flick.height - 40 - page.bottomInset)))
        if (y === flick.contentY)
            return false
        // The user moves the page now: a report still settling no longer pulls it back.
        outcomeSettling.stop()
        flick.contentY = y
        return true
    }

    // A new report shows once the column has laid it out: again while the layout settles.
    onOutcomeChanged: page.showOutcome()
    function showOutcome() {
        if (page.outcome.length === 0)
            return
        outcomeSettling.restart()
        outcomeShow.restart()
    }
    Timer {
        id: outcomeShow
        interval: 0
        onTriggered: follower.show(page.outcomeItem)
    }
    Timer {
        id: outcomeSettling
        interval: 300
    }
    Connections {
        target: page.outcomeItem
        enabled: outcomeSettling.running
        function onYChanged() { outcomeShow.restart() }
        function onHeightChanged() { outcomeShow.restart() }
        function onVisibleChanged() { outcomeShow.restart() }
    }
    Connections {
        target: page.flickable
        enabled: outcomeSettling.running
        function onContentHeightChanged() { outcomeShow.restart() }
    }

    // The part of an item of the column worth building or painting while the view moves (see
    // SkinKit.shownPart), in the item's units; empty for all of it. A binding that reads it
    // follows the view.
    function shownPart(item: Item): rect {
        const flick = page.flickable
        if (!flick || !item)
            return Qt.rect(0, 0, 0, 0)
        // Read for the binding: the item's place in the content changes as the column grows.
        flick.contentHeight
        item.y
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        return SkinKit.shownPart(top, Qt.size(item.width, item.height), flick.contentY, flick.height)
    }
}
