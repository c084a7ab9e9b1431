import QtQuick
import Corvane

// A scrolling view follows the keyboard: when the ring goes to an item inside `container`
// that lies (partly) out of `flickable`'s view, the view moves just enough to show it with a
// small margin. Only the shown part of an item clipped by a scrolling list or pane of its
// own counts.
Item {
    id: follower

    property Flickable flickable
    property Item container
    property real revealMargin: 12
    // Room at the view's bottom that a bar over the page covers.
    property real bottomInset: 0

    // Right before the follower moves the view (a view that pins itself lets go then).
    signal scrolling()

    KeyboardFocus {
        id: keyboard
        target: follower.Window.activeFocusItem
        onVisualChanged: follower.reveal(target)
        onTargetChanged: follower.reveal(target)
    }

    function reveal(item) {
        if (keyboard.visual)
            show(item)
    }

    // Moves the view to show `item` whatever the last input was (an outcome the page reports).
    function show(item) {
        const flick = flickable
        if (item === null || flick === null || !item.visible || !containsItem(item))
            return
        let area = item.mapToItem(flick.contentItem, 0, 0, item.width, item.height)
        for (let p = item.parent; p && p !== container; p = p.parent) {
            if (!p.clip)
                continue
            const shown = p.mapToItem(flick.contentItem, 0, 0, p.width, p.height)
            const top = Math.max(area.y, shown.y)
            const bottom = Math.min(area.y + area.height, shown.y + shown.height)
            area = Qt.rect(area.x, top, area.width, Math.max(0, bottom - top))
        }
        // Its bottom into view first, then its top, so an item taller than the view shows its top.
        let y = flick.contentY
        if (area.y + area.height > y + flick.height - bottomInset - revealMargin)
            y = area.y + area.height - flick.height + bottomInset + revealMargin
        if (area.y < y + revealMargin)
            y = area.y - revealMargin
        const lowest = flick.originY + Math.max(0, flick.contentHeight - flick.height)
        y = Math.max(flick.originY, Math.min(lowest, y))
        if (y !== flick.contentY) {
            follower.scrolling()
            flick.contentY = y
        }
    }

    function containsItem(item) {
        for (let p = item; p; p = p.parent) {
            if (p === container)
                return true
        }
        return false
    }
}
