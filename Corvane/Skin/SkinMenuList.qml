import QtQuick

// The entries of a menu, one above the other (SkinMenuEntry children, among any other
// items). When the list takes the keys its first entry that can be pressed holds them; Up
// and Down (Tab and Shift+Tab too) move among those entries, stopping at the ends, Home and
// End go to the first and the last, Return, Enter or Space triggers one and Escape asks to
// close (`cancelled`). `entryStyle` is how its entries answer the pointer and the keys.
FocusScope {
    id: list

    // Highlight: the entry that holds the keys or the pointer is tinted and outlined.
    // Plain: an entry draws no hover or press of its own; the keys' ring shows where they are.
    // Action: an entry is tinted while the pointer is over it or it is pressed and outlined
    // while the pointer is over it; the keys' ring shows where they are.
    enum EntryStyle { Highlight, Plain, Action }

    default property alias content: column.data
    property alias spacing: column.spacing
    property int entryStyle: SkinMenuList.Highlight

    // Right before a chosen entry (by the pointer or the keys) acts.
    signal chosen(Item entry)
    signal cancelled()

    readonly property bool isMenuList: true

    objectName: "skinMenuList"
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    // The entries that can be pressed now, in order.
    function entries() {
        const shown = []
        const children = column.children
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (child.isMenuEntry === true && child.visible && child.enabled)
                shown.push(child)
        }
        return shown
    }
    function currentEntry() {
        for (const entry of entries()) {
            if (entry.activeFocus)
                return entry
        }
        return null
    }
    function focusAt(index) {
        const shown = entries()
        if (shown.length > 0)
            shown[Math.max(0, Math.min(shown.length - 1, index))].forceActiveFocus(Qt.TabFocusReason)
    }
    function highlightFirst() {
        focusAt(0)
    }
    function step(delta) {
        const shown = entries()
        const at = shown.indexOf(currentEntry())
        focusAt(at < 0 ? 0 : at + delta)
    }

    onActiveFocusChanged: if (activeFocus && currentEntry() === null) highlightFirst()

    Keys.onUpPressed: list.step(-1)
    Keys.onDownPressed: list.step(1)
    Keys.onTabPressed: list.step(1)
    Keys.onBacktabPressed: list.step(-1)
    Keys.onEscapePressed: list.cancelled()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Home) {
            list.focusAt(0)
            event.accepted = true
        } else if (event.key === Qt.Key_End) {
            list.focusAt(list.entries().length - 1)
            event.accepted = true
        }
    }

    Column {
        id: column
        width: list.width
    }
}
