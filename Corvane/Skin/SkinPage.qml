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

    // The whole content, for pictures; the window and the pages scroll instead.
    implicitHeight: column.implicitHeight + 2 * margin

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: page.showsHazard
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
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

    KeyboardFocus {
        id: keyboard
        target: page.Window.activeFocusItem
        onVisualChanged: page.reveal(target)
        onTargetChanged: page.reveal(target)
    }

    function reveal(item) {
        const flick = flickable
        if (!keyboard.visual || item === null || flick === null || !containsItem(item))
            return
        let area = item.mapToItem(flick.contentItem, 0, 0, item.width, item.height)
        // Clipped by a scrolling list or pane of its own, only its shown part counts.
        for (let p = item.parent; p && p !== column; p = p.parent) {
            if (!p.clip)
                continue
            const shown = p.mapToItem(flick.contentItem, 0, 0, p.width, p.height)
            const top = Math.max(area.y, shown.y)
            const bottom = Math.min(area.y + area.height, shown.y + shown.height)
            area = Qt.rect(area.x, top, area.width, Math.max(0, bottom - top))
        }
        // Its bottom into view first, then its top, so an item taller than the view shows its top.
        let y = flick.contentY
        if (area.y + area.height > y + flick.height - revealMargin)
            y = area.y + area.height - flick.height + revealMargin
        if (area.y < y + revealMargin)
            y = area.y - revealMargin
        const lowest = flick.originY + Math.max(0, flick.contentHeight - flick.height)
        y = Math.max(flick.originY, Math.min(lowest, y))
        if (y !== flick.contentY)
            flick.contentY = y
    }

    function containsItem(item) {
        for (let p = item; p; p = p.parent) {
            if (p === column)
                return true
        }
        return false
    }
}
