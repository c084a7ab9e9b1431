import QtQuick
import QtQuick.Layouts
import Corvane

// One entry of a SkinMenuList: an optional tag or symbol, the title, a check mark when
// `checkable`; red when it removes something, faded when disabled. How it shows the pointer,
// a press and the keys is its list's `entryStyle`. A click, Return, Enter or Space triggers it.
Item {
    id: entry

    property string title
    // A short mono tag before the title ("[COPY]"), or a symbol's name; either may stay empty.
    property string tag
    property string symbol
    property bool destructive: false
    property bool checkable: false
    property bool checked: false
    property string tooltip
    property color tagColor: Skin.palette.label
    property color titleColor: destructive ? Skin.palette.red : Skin.palette.label
    // The pointer over the entry and a press on it (set by hand only for pictures of the states).
    property bool hovered: area.containsMouse
    property bool down: area.pressed

    readonly property bool isMenuEntry: true
    // The entry that holds the keys or the pointer.
    readonly property bool highlighted: enabled && (activeFocus || hovered)
    readonly property color tint: destructive ? Skin.palette.red : Skin.palette.accent
    readonly property SkinMenuList owner: parent ? parent.parent as SkinMenuList : null
    readonly property int entryStyle: owner ? owner.entryStyle : SkinMenuList.Highlight
    // An action row (the Action style) is roomier: its label padded 9 each way, 9 between
    // the symbol and the title, the title in medium weight; the other styles are denser, a
    // plain row (a list of tagged actions) the densest: 6 across and 4 down, no taller.
    readonly property bool actionRow: entryStyle === SkinMenuList.Action
    readonly property bool plainRow: entryStyle === SkinMenuList.Plain
    readonly property real horizontalPadding: actionRow ? 9 : 6
    readonly property real verticalPadding: actionRow ? 9 : plainRow ? 4 : 6
    readonly property real fillOpacity: {
        if (!enabled)
            return 0
        switch (entryStyle) {
        case SkinMenuList.Plain:
            return 0
        case SkinMenuList.Action:
            return hovered || down ? 0.13 : 0
        default:
            return highlighted ? (down ? 0.2 : 0.13) : 0
        }
    }
    readonly property real borderOpacity: {
        if (!enabled)
            return 0
        switch (entryStyle) {
        case SkinMenuList.Plain:
            return 0
        case SkinMenuList.Action:
            return hovered ? 0.3 : 0
        default:
            return highlighted ? 0.3 : 0
        }
    }

    signal triggered()

    function trigger() {
        if (!entry.enabled || !entry.visible)
            return
        if (entry.owner)
            entry.owner.chosen(entry)
        entry.triggered()
    }

    objectName: "skinMenuEntry"
    // Across the list's whole width.
    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: Math.max(label.implicitHeight + 2 * verticalPadding, plainRow ? 0 : 28)
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: false

    Accessible.role: Accessible.MenuItem
    Accessible.name: title
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: entry.trigger()

    Keys.onReturnPressed: entry.trigger()
    Keys.onEnterPressed: entry.trigger()
    Keys.onSpacePressed: entry.trigger()

    Rectangle {
        objectName: "skinMenuEntry.fill"
        anchors.fill: parent
        radius: Skin.style.menuEntryRadius
        color: SkinKit.fade(entry.tint, entry.fillOpacity)
        border.width: 1
        border.color: SkinKit.fade(entry.tint, entry.borderOpacity)
    }

    RowLayout {
        id: label
        objectName: "skinMenuEntry.label"
        anchors.fill: parent
        anchors.leftMargin: entry.horizontalPadding
        anchors.rightMargin: entry.horizontalPadding
        anchors.topMargin: entry.verticalPadding
        anchors.bottomMargin: entry.verticalPadding
        spacing: entry.actionRow ? 9 : 8

        Text {
            objectName: "skinMenuEntry.tag"
            visible: entry.tag.length > 0
            Layout.preferredWidth: 64
            text: entry.tag
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.fine
            font.bold: true
            color: SkinKit.fade(entry.tagColor, 0.85)
        }
        Item {
            visible: entry.symbol.length > 0 || entry.checkable
            Layout.preferredWidth: 18
            Layout.preferredHeight: 14
            SkinSymbol {
                anchors.centerIn: parent
                visible: entry.checkable ? entry.checked : true
                name: entry.checkable ? "checkmark" : entry.symbol
                size: 12
                color: entry.titleColor
            }
        }
        Text {
            objectName: "skinMenuEntry.title"
            Layout.fillWidth: true
            text: entry.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.running
            font.weight: entry.actionRow ? Font.Medium : Font.Normal
            color: entry.titleColor
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: entry.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.trigger()
    }

    SkinToolTip {
        visible: entry.hovered && entry.tooltip.length > 0
        text: entry.tooltip
    }

    // Where no tint follows the keys, the ring does.
    SkinFocusRing {
        control: entry
        current: entry.entryStyle !== SkinMenuList.Highlight
        spread: 0
    }
}
