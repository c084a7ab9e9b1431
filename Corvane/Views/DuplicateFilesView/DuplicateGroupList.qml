import QtQuick
import QtQuick.Controls
import Corvane

// The scrolling body of the duplicates page: the header (title, folders, state), the groups
// of identical files, then the protected copies. The list runs to the
// page's edges and sets its column in by `margin`; what the user asks for goes up as signals.
ListView {
    id: list

    required property DuplicatePagePresenter presenter
    property real margin: Skin.style.page.margin
    property int titleSize: Skin.style.page.titleSize
    property string fontFamily: Skin.style.fonts.page

    readonly property real columnWidth: Math.max(0, Math.min(width, 1040) - 2 * margin)

    // A new result shows from the top of the page, header included, until the user scrolls
    // (the header's height changes with the result area).
    property bool keepsTop: true
    property bool movingToTop: false

    signal addFolders()
    signal preview(string path)
    signal unlock()

    objectName: "duplicateFilesView.list"
    clip: true
    spacing: 14
    boundsBehavior: Flickable.StopAtBounds
    // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after the
    // groups changed by its old place, which is gone ("DelegateModel::cancel").
    cacheBuffer: 0
    ScrollBar.vertical: SkinScrollBar {
        id: scrollBar
        policy: ScrollBar.AsNeeded
    }
    // The groups only while the list is the result area.
    model: presenter.resultArea === "groupList" ? presenter.groups : null

    function showTop() {
        if (!keepsTop)
            return
        movingToTop = true
        contentY = originY
        movingToTop = false
    }
    function showTopLater() {
        // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
        // qmllint disable type
        Qt.callLater(list.showTop)
        // qmllint enable type
    }
    onModelChanged: {
        keepsTop = true
        list.showTopLater()
    }
    onOriginYChanged: list.showTopLater()
    // Scrolling by the user (wheel, drag, scroll bar) lets the page stay where it is; the
    // list's own shifts while the header and the rows settle do not.
    onContentYChanged: {
        if (!movingToTop && (moving || dragging || scrollBar.pressed))
            keepsTop = false
    }
    onMovementStarted: keepsTop = false
    onContentHeightChanged: if (keepsTop) list.showTopLater()

    // Tab follows the page's order: the header, the groups by index, then the footer (the
    // view adds each item it makes as the content's last child, wherever the item lies).
    KeyboardFocus {
        id: tabOrder
    }
    // Only the groups in view are built: Tab, the arrows, Home and End reach the others
    // through the model, each brought into view as it takes the keys.
    ListStopWalk {
        view: list
        onWalking: list.keepsTop = false
    }
    function placeInTabOrder(slot) {
        const children = list.contentItem.children
        for (let i = 0; i < children.length; ++i) {
            const other = children[i]
            if (other !== slot && other.groupIndex !== undefined && other.groupIndex > slot.groupIndex) {
                tabOrder.tabBefore(slot, other)
                return
            }
        }
        if (list.footerItem)
            tabOrder.tabBefore(slot, list.footerItem)
    }
    function placeFirst(item) {
        const children = item.parent ? item.parent.children : []
        if (children.length > 0)
            tabOrder.tabBefore(item, children[0])
    }
    function placeLast(item) {
        const children = item.parent ? item.parent.children : []
        if (children.length > 0)
            tabOrder.tabAfter(item, children[children.length - 1])
    }

    // The first copy's check box of the first group, or null.
    function firstCopyCheckbox() {
        let first = null
        const children = list.contentItem.children
        for (let i = 0; i < children.length; ++i) {
            const slot = children[i]
            if (slot.groupIndex !== undefined && (first === null || slot.groupIndex < first.groupIndex))
                first = slot
        }
        return first ? list.findNamed(first, "duplicateGroupCard.checkbox") : null
    }
    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = list.findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Qt 6.4's views build their header and footer in a context of their own, as its Loader
    // does, which bound components refuse; so this file stays unbound and the lint cannot
    // follow the list's id inside the header, the rows and the footer.
    // qmllint disable unqualified
    header: Item {
        id: headerSlot
        width: list.width
        height: headerColumn.height + list.margin + 14
        Component.onCompleted: list.placeFirst(headerSlot)
        onParentChanged: list.placeFirst(headerSlot)
        Column {
            id: headerColumn
            x: list.margin
            y: list.margin
            width: list.columnWidth
            spacing: 16

            DuplicatePageHeader {
                width: parent.width
                presenter: list.presenter
                titleSize: list.titleSize
                fontFamily: list.fontFamily
            }
            DuplicateFolderCard {
                width: parent.width
                presenter: list.presenter
                fontFamily: list.fontFamily
                onCancelScan: list.presenter.cancelScan()
                onAddFolders: list.addFolders()
            }
            DuplicateStateCard {
                width: parent.width
                visible: list.presenter.resultArea === "stateCard"
                presenter: list.presenter
                fontFamily: list.fontFamily
            }
            DuplicateFailureCard {
                width: parent.width
                visible: list.presenter.resultArea === "failure"
                text: list.presenter.failureText
                fontFamily: list.fontFamily
            }
            DuplicateGroupListHeader {
                width: parent.width
                visible: list.presenter.resultArea === "groupList"
                fontFamily: list.fontFamily
                hasGroups: list.presenter.groupCount > 0
            }
        }
    }

    delegate: Item {
        id: groupSlot
        required property string keeper
        required property string keeperName
        required property string keeperFolder
        required property int copyCount
        required property double totalBytes
        required property var copies
        required property int index
        readonly property int groupIndex: index

        // A row that the list makes in the background (ahead of the scroll) lies at the list's
        // top, unplaced and undrawn, until it is complete; only then may Tab reach its buttons.
        property bool complete: false
        enabled: complete
        Component.onCompleted: {
            complete = true
            list.placeInTabOrder(groupSlot)
        }

        width: list.width
        height: card.height
        DuplicateGroupCard {
            id: card
            x: list.margin
            width: list.columnWidth
            keeper: groupSlot.keeper
            keeperName: groupSlot.keeperName
            copyCount: groupSlot.copyCount
            totalBytes: groupSlot.totalBytes
            copies: groupSlot.copies
            isCleaning: list.presenter.isCleaning
            fontFamily: list.fontFamily
            onToggle: id => list.presenter.toggle(id)
            onPreview: path => list.preview(path)
        }
    }

    footer: Item {
        id: footerSlot
        width: list.width
        height: footerColumn.height + list.margin + 16
        Component.onCompleted: list.placeLast(footerSlot)
        onParentChanged: list.placeLast(footerSlot)
        Column {
            id: footerColumn
            x: list.margin
            y: 16
            width: list.columnWidth
            spacing: 16

            DuplicateProtectedSection {
                width: parent.width
                visible: list.presenter.hasProtected
                groups: list.presenter.protectedGroups
                fontFamily: list.fontFamily
                onUnlock: list.unlock()
                onPreview: path => list.preview(path)
            }
        }
    }
    // qmllint enable unqualified
}
