import QtQuick
import QtQuick.Controls
import Corvane

// The menu of skinned pages (a row's context menu, a button's choices): a popup in the
// skin's panel dress around its content, a SkinMenuList or an item that holds one.
// openFor() places it beside an item, or below it, and openAt() at a point of an item as a
// right click there would; inside the window either way, it opens with the list's first
// entry holding the keys. Escape, a press outside or (unless `closesOnTrigger` is off) a
// chosen entry closes it before it acts, and the focus goes back to the item that had it
// when the menu opened.
//     SkinMenu {
//         id: menu
//         contentItem: SkinMenuList { SkinMenuEntry { title: …; onTriggered: … } }
//     }
//     … the row's "…" button: menu.openFor(row, false)
//     … the menu key on the row: menu.openAt(row, row.width / 2, row.height / 2)
Popup {
    id: menu

    // The list whose entries take the keys (the content, or the first list inside it), found
    // when the menu opens.
    readonly property alias keysList: menu.menuList
    property SkinMenuList menuList: null
    property bool closesOnTrigger: true
    property Item returnFocusTo: null
    readonly property bool consoleLook: Skin.style.console

    objectName: "skinMenu"
    padding: 6
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // The placement last asked for, taken again while the menu is open and its size settles
    // (the layouts inside it measure themselves once it shows): beside or below `anchorItem`,
    // or at `anchorPoint` of it.
    property Item anchorItem: null
    property var anchorPoint: null
    property bool anchorBelow: false
    onImplicitWidthChanged: placeAgain()
    onImplicitHeightChanged: placeAgain()

    // Beside `item` (after its trailing edge when the window has room there, centred on it),
    // or right below its start with `below` (a button, a row as wide as its list); kept
    // inside the window either way.
    function openFor(item, below) {
        menu.keepFocusOf(item)
        menu.anchorItem = item
        menu.anchorPoint = null
        menu.anchorBelow = below
        menu.place(item, below)
        menu.open()
    }

    // With its corner at (`px`, `py`) of `item`, as a context menu opens at the pointer (the
    // menu key gives the point of the row or control that holds the keys); moved back from
    // the window's trailing edge and above the point near its bottom.
    function openAt(item, px, py) {
        menu.keepFocusOf(item)
        menu.anchorItem = item
        menu.anchorPoint = Qt.point(px, py)
        menu.placeAt(item, px, py)
        menu.open()
    }

    function placeAgain() {
        if (!menu.visible || !menu.anchorItem)
            return
        if (menu.anchorPoint)
            menu.placeAt(menu.anchorItem, menu.anchorPoint.x, menu.anchorPoint.y)
        else
            menu.place(menu.anchorItem, menu.anchorBelow)
    }

    function keepFocusOf(item) {
        if (!menu.visible)
            menu.returnFocusTo = item && item.Window.activeFocusItem ? item.Window.activeFocusItem : null
    }

    function placeAt(item, px, py) {
        const host = menu.parent
        const win = item ? item.Window.window : null
        if (!host || !win) {
            place(null, false)
            return
        }
        const point = item.mapToItem(null, px, py)
        const at = SkinKit.menuPositionAt(point, Qt.size(Math.max(width, implicitWidth), Math.max(height, implicitHeight)),
                                          Qt.size(win.width, win.height))
        const local = host.mapFromItem(null, at.x, at.y)
        x = local.x
        y = local.y
    }

    function place(item, below) {
        const host = menu.parent
        const win = item ? item.Window.window : null
        const w = Math.max(width, implicitWidth)
        const h = Math.max(height, implicitHeight)
        if (!item || !host || !win) {
            x = 0
            y = 0
            return
        }
        const corner = item.mapToItem(null, 0, 0)
        let at
        if (below) {
            at = Qt.point(Math.max(8, Math.min(corner.x, win.width - w - 8)),
                          corner.y + item.height + h + 8 <= win.height ? corner.y + item.height + 2
                                                                        : Math.max(8, corner.y - h - 2))
        } else {
            at = SkinKit.popoverPosition(Qt.rect(corner.x, corner.y, item.width, item.height),
                                         Qt.size(w, h), Qt.size(win.width, win.height))
        }
        const local = host.mapFromItem(null, at.x, at.y)
        x = local.x
        y = local.y
    }

    onOpened: {
        const list = menu.findList(menu.contentItem)
        if (list !== menu.menuList) {
            if (menu.menuList) {
                menu.menuList.chosen.disconnect(menu.listChosen)
                menu.menuList.cancelled.disconnect(menu.close)
            }
            if (list) {
                list.chosen.connect(menu.listChosen)
                list.cancelled.connect(menu.close)
            }
            menu.menuList = list
        }
        if (list) {
            list.forceActiveFocus(Qt.PopupFocusReason)
            list.highlightFirst()
        } else if (menu.contentItem) {
            menu.contentItem.forceActiveFocus(Qt.PopupFocusReason)
        }
    }
    function listChosen() {
        if (menu.closesOnTrigger)
            menu.close()
    }
    // `item` when it is a menu list, else the first one among its children, breadth first.
    function findList(item) {
        const queue = item ? [item] : []
        while (queue.length > 0) {
            const next = queue.shift()
            if (next.isMenuList === true)
                return next as SkinMenuList
            for (let i = 0; i < next.children.length; ++i)
                queue.push(next.children[i])
        }
        return null
    }
    // The popup keeps the focus to itself until it has closed: the item that had the focus
    // gets it back on the turn after, unless an entry's action put it elsewhere meanwhile.
    onClosed: {
        anchorItem = null
        const back = returnFocusTo
        returnFocusTo = null
        // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
        // qmllint disable type
        if (back)
            Qt.callLater(menu.giveFocusBack, back)
        // qmllint enable type
    }
    function giveFocusBack(back) {
        const now = back.Window.activeFocusItem
        const free = now === null || now === back.Window.contentItem || keys.isStranded(now)
        if (free && back.visible && back.enabled)
            back.forceActiveFocus(Qt.PopupFocusReason)
    }
    KeyboardFocus {
        id: keys
    }

    background: Rectangle {
        implicitWidth: 200
        color: Skin.palette.panelBackground
        border.width: menu.consoleLook ? 0 : 1
        border.color: Skin.palette.separator
        radius: menu.consoleLook ? 0 : 8

        HUDCorners {
            anchors.fill: parent
            visible: menu.consoleLook
            inset: 3
            lineWidth: 1
            color: SkinKit.fade(Skin.palette.accent, 0.55)
        }
    }
}
