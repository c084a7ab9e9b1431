import QtQuick
import Corvane

// The detail card. Pinned (beside the timeline, in the wide arrangement) it is as tall as the
// card but never taller than the visible page less 24, scrolling inside (without a bar) when
// the card is taller; while the page scrolls past it, it stays 12 below the top of the
// visible page, until it reaches the end of the timeline beside it. Not pinned (below the
// timeline) it is the card as it is, scrolling with the page.
Item {
    id: column

    property TimeMachinePagePresenter presenter
    property SpotlightDress dress
    property bool pinned: true
    // The page's scrolling area, which the column follows; where the row the column stands
    // in begins in its content, and how tall that row is (the timeline's height, when that
    // is taller).
    property Flickable flickable
    property real rowTop
    property real rowHeight: height

    readonly property real availableHeight: Math.max(1, (flickable ? flickable.height : 0) - 24)
    readonly property real cardHeight: card.implicitHeight
    readonly property bool scrolls: pinned && cardHeight > availableHeight
    // How far the column slides down to stay in view.
    readonly property real shift: {
        if (!pinned || !flickable)
            return 0
        const wanted = flickable.contentY + 12 - (rowTop + column.y)
        return Math.max(0, Math.min(wanted, rowHeight - height))
    }
    readonly property alias card: card
    readonly property alias inner: inner

    objectName: "timeMachineView.detailColumn"
    implicitWidth: 260
    implicitHeight: pinned ? Math.min(availableHeight, cardHeight) : cardHeight
    z: 1

    Flickable {
        id: inner
        objectName: "timeMachineView.detailScroll"
        y: column.shift
        width: column.width
        height: column.height
        clip: column.scrolls
        interactive: column.scrolls
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: card.implicitHeight

        TimeMachineDetailCard {
            id: card
            width: inner.width
            presenter: column.presenter
            dress: column.dress
        }
    }

    // A keyboard ring inside the card brings its item into the column's view.
    KeyboardFocus {
        id: keyboard
        target: column.Window.activeFocusItem
        onTargetChanged: column.reveal(target)
        onVisualChanged: column.reveal(target)
    }

    function reveal(item) {
        if (!keyboard.visual || item === null || !column.scrolls)
            return
        let inside = false
        for (let p = item; p; p = p.parent) {
            if (p === card) {
                inside = true
                break
            }
        }
        if (!inside)
            return
        const area = item.mapToItem(card, 0, 0, item.width, item.height)
        let y = inner.contentY
        if (area.y + area.height > y + inner.height - 8)
            y = area.y + area.height - inner.height + 8
        if (area.y < y + 8)
            y = area.y - 8
        inner.contentY = Math.max(0, Math.min(inner.contentHeight - inner.height, y))
    }
}
