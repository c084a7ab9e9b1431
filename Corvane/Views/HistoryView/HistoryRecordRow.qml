import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// One record of the detail's table: tick box (records in the Trash), category symbol, name,
// path and failure, state badge, size, reveal button and the actions button with its menu.
// A right click opens the menu, a double click reveals the record. From the keyboard the
// table's current row holds the focus on one of its parts (`part`): the row itself, where
// Space ticks and Return reveals, or its reveal or actions button, which Space and Return
// press; the menu key (or Shift+F10) opens the menu. Opened by the pointer the menu stands
// beside the row; opened by the keys, at the part that holds them, as a right click there
// would place a menu, rather than beside a row as wide as its table.
FocusScope {
    id: row

    required property string recordId
    required property string name
    required property string path
    required property string category
    required property string symbol
    required property bool failureShown
    required property string failureText
    required property string failureTone
    required property string stateLabel
    required property string stateCaption
    required property string stateTone
    required property bool selectable
    required property bool checked
    required property string checkLabel
    required property string sizeText
    required property string revealPath
    required property string helpText
    required property bool menuOpen

    // Whether the menu's clear action is available (no clean or restore running).
    property bool canClear: true
    // The part that holds the focus while the row does: WholeRow, RevealButton or ActionsButton.
    property int part: HistoryRecordRow.WholeRow
    // The table whose current row this is: the ring shows while the table holds the focus.
    property Item table: null
    property bool current: false

    enum Part { WholeRow, RevealButton, ActionsButton }

    // The parts the row offers, in order from left to right.
    readonly property var parts: revealPath.length > 0
                                 ? [HistoryRecordRow.WholeRow, HistoryRecordRow.RevealButton, HistoryRecordRow.ActionsButton]
                                 : [HistoryRecordRow.WholeRow, HistoryRecordRow.ActionsButton]
    readonly property int shownPart: parts.indexOf(part) >= 0 ? part : HistoryRecordRow.WholeRow

    signal toggled()
    signal revealRequested(string path)
    signal actionsRequested()
    signal actionsDismissed()
    signal clearRequested()
    // The part to the left or right of the focused one, or the same at either end.
    signal partRequested(int part)

    readonly property alias menu: menu
    // Where the menu opens next: beside the row when null, else at this point of the row.
    property var menuPoint: null

    objectName: "historyRecordRow"
    implicitHeight: columns.implicitHeight + 14

    onMenuOpenChanged: menuOpen ? openMenu() : menu.close()
    Component.onCompleted: if (menuOpen) openMenu()

    Keys.onSpacePressed: if (row.selectable) row.toggled()
    Keys.onReturnPressed: row.act()
    Keys.onEnterPressed: row.act()
    Keys.onLeftPressed: row.stepPart(-1)
    Keys.onRightPressed: row.stepPart(1)
    Keys.onPressed: event => {
        const menuKey = event.key === Qt.Key_Menu
                      || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)
        if (!menuKey)
            return
        row.requestActionsByKeys()
        event.accepted = true
    }

    function act() {
        if (shownPart === HistoryRecordRow.ActionsButton)
            requestActionsByKeys()
        else if (revealPath.length > 0)
            revealRequested(revealPath)
    }

    // The menu at the middle of the part that holds the keys.
    function requestActionsByKeys() {
        const at = (shownPart === HistoryRecordRow.ActionsButton ? actionsButton
                  : shownPart === HistoryRecordRow.RevealButton ? revealButton : row) as Item
        requestActions(at.mapToItem(row, at.width / 2, at.height / 2))
    }
    function requestActions(point) {
        menuPoint = point
        actionsRequested()
    }

    function stepPart(delta) {
        const at = parts.indexOf(shownPart)
        partRequested(parts[Math.max(0, Math.min(parts.length - 1, at + delta))])
    }

    function openMenu() {
        const point = menuPoint
        menuPoint = null
        if (point)
            menu.openAt(row, point.x, point.y)
        else
            menu.openFor(row, false)
    }

    // A double click anywhere in the row reveals it; the buttons above take their own clicks.
    MouseArea {
        objectName: "historyRecordRow.area"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        // The row's reveal button offers the same.
        Accessible.ignored: true
        onDoubleClicked: if (row.revealPath.length > 0) row.revealRequested(row.revealPath)
    }

    RowLayout {
        id: columns
        x: 12
        y: 7
        width: row.width - 24
        spacing: 8

        Item {
            objectName: "historyRecordRow.check"
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            Layout.alignment: Qt.AlignTop

            Accessible.role: Accessible.CheckBox
            Accessible.name: row.checkLabel
            Accessible.checked: row.checked

            SkinSymbol {
                visible: row.selectable
                anchors.centerIn: parent
                name: row.checked ? "checkmark.square.fill" : "square"
                size: 13
                color: row.checked ? Skin.palette.accent : Skin.palette.secondaryLabel
            }
            MouseArea {
                enabled: row.selectable
                anchors.fill: parent
                anchors.margins: -3
                onClicked: row.toggled()
            }
        }

        Item {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 14
            Layout.alignment: Qt.AlignTop

            SkinSymbol {
                anchors.centerIn: parent
                name: row.symbol
                size: 12
                color: Skin.palette.categoryTint(row.category)
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.minimumWidth: 60

            Text {
                objectName: "historyRecordRow.name"
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                font.weight: Font.Medium
                color: Skin.palette.label
                Layout.fillWidth: true
            }
            Text {
                text: row.path
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
            Text {
                objectName: "historyRecordRow.failure"
                visible: row.failureShown
                text: row.failureText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.small
                color: Skin.palette[row.failureTone] || Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
        }

        Item {
            Layout.preferredWidth: 92
            Layout.preferredHeight: badge.implicitHeight
            Layout.alignment: Qt.AlignTop

            HistoryStateBadge {
                id: badge
                label: row.stateLabel
                caption: row.stateCaption
                tone: row.stateTone
            }
        }

        Text {
            text: row.sizeText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
            Layout.preferredWidth: 72
            Layout.alignment: Qt.AlignTop
        }

        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 14
            Layout.alignment: Qt.AlignTop

            T.AbstractButton {
                id: revealButton
                objectName: "historyRecordRow.reveal"
                visible: row.revealPath.length > 0
                anchors.fill: parent
                anchors.margins: -3
                focusPolicy: Qt.NoFocus
                focus: row.shownPart === HistoryRecordRow.RevealButton
                hoverEnabled: true
                Accessible.name: Texts.t("在文件管理器中显示")
                onClicked: row.revealRequested(row.revealPath)

                contentItem: Item {
                    SkinSymbol {
                        anchors.centerIn: parent
                        name: "folder"
                        size: 11
                        color: Skin.palette.secondaryLabel
                    }
                }
                SkinToolTip {
                    visible: revealButton.hovered
                    text: row.helpText
                }
                SkinFocusRing {
                    objectName: "historyRecordRow.revealRing"
                    control: revealButton
                    spread: 0
                }
            }
        }

        T.AbstractButton {
            id: actionsButton
            objectName: "historyRecordRow.actions"
            focusPolicy: Qt.NoFocus
            focus: row.shownPart === HistoryRecordRow.ActionsButton
            hoverEnabled: true
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: -4
            Accessible.name: Texts.t("清除此文件的历史记录")
            onClicked: row.requestActions(null)

            background: SkinSurface {
                shape: SkinSurface.ContinuousRect
                radius: 5
                fills: [SkinKit.fade(Skin.palette.accent, row.menuOpen ? 0.12 : 0)]
            }
            contentItem: Item {
                SkinSymbol {
                    anchors.centerIn: parent
                    name: "ellipsis.circle"
                    size: 13
                    color: row.menuOpen ? Skin.palette.accent : Skin.palette.secondaryLabel
                }
            }
            SkinToolTip {
                visible: actionsButton.hovered
                text: Texts.t("清除此文件的历史记录")
            }
            SkinFocusRing {
                objectName: "historyRecordRow.actionsRing"
                control: actionsButton
                spread: 0
            }
        }
    }

    // The ring around the whole row while the row itself, not one of its buttons, holds the
    // table's focus.
    SkinFocusRing {
        objectName: "historyRecordRow.focusRing"
        control: row.table
        current: row.current && row.shownPart === HistoryRecordRow.WholeRow
        spread: -2
    }

    RightClickCatcher {
        anchors.fill: parent
        onRightClicked: row.requestActions(null)
    }

    // Beside the row, centred on it, or at the point the keys gave, kept inside the window;
    // its entries take the keys (Escape closes it) and it hands the focus back when it closes.
    SkinMenu {
        id: menu
        objectName: "historyRecordRow.menu"
        padding: 0
        closesOnTrigger: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: row.actionsDismissed()

        background: Item {}
        contentItem: HistoryRecordActionsMenu {
            name: row.name
            path: row.path
            revealPath: row.revealPath
            canClear: row.canClear
            onClose: row.actionsDismissed()
            onReveal: path => row.revealRequested(path)
            onClear: row.clearRequested()
        }
    }
}
