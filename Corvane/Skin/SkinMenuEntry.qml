import QtQuick
import QtQuick.Layouts
import Corvane

// One entry of a SkinMenuList: an optional tag or symbol, the title, a check mark when
// `checkable`; tinted while it holds the keys or the pointer, red when it removes something,
// faded when disabled. A click, Return, Enter or Space triggers it.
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

    readonly property bool isMenuEntry: true
    readonly property bool highlighted: enabled && (activeFocus || area.containsMouse)
    readonly property color tint: destructive ? Skin.palette.red : Skin.palette.accent

    signal triggered()

    function trigger() {
        if (!entry.enabled || !entry.visible)
            return
        const owner = entry.parent ? entry.parent.parent as SkinMenuList : null
        if (owner)
            owner.chosen(entry)
        entry.triggered()
    }

    objectName: "skinMenuEntry"
    // Across the list's whole width.
    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth + 16
    implicitHeight: Math.max(label.implicitHeight + 12, 28)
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
        anchors.fill: parent
        radius: Skin.style.isClassic ? 6 : 3
        color: entry.highlighted ? SkinKit.fade(entry.tint, area.pressed ? 0.2 : 0.13) : "transparent"
        border.width: 1
        border.color: entry.highlighted ? SkinKit.fade(entry.tint, 0.3) : "transparent"
    }

    RowLayout {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: 8

        Text {
            objectName: "skinMenuEntry.tag"
            visible: entry.tag.length > 0
            Layout.preferredWidth: 64
            text: entry.tag
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.micro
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
            font.pixelSize: Skin.style.size.body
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
        visible: area.containsMouse && entry.tooltip.length > 0
        text: entry.tooltip
    }
}
