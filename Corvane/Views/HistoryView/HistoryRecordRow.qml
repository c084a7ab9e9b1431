import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One record of the detail's table: tick box (records in the Trash), category symbol, name,
// path and failure, state badge, size, reveal button and the actions button with its menu.
// A right click opens the menu, a double click reveals the record.
Item {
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

    signal toggled()
    signal revealRequested(string path)
    signal actionsRequested()
    signal actionsDismissed()
    signal clearRequested()

    readonly property alias menu: menu

    objectName: "historyRecordRow"
    implicitHeight: columns.implicitHeight + 14

    onMenuOpenChanged: menuOpen ? openMenu() : menu.close()
    Component.onCompleted: if (menuOpen) openMenu()

    function openMenu() {
        if (!menu.visible)
            menu.returnFocusTo = row.Window.activeFocusItem
        menu.place()
        menu.open()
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
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.body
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
                font.pixelSize: Skin.style.size.caption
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
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.caption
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
            font.pixelSize: Skin.style.size.caption
            color: Skin.palette.secondaryLabel
            Layout.preferredWidth: 72
            Layout.alignment: Qt.AlignTop
        }

        Item {
            objectName: "historyRecordRow.reveal"
            Layout.preferredWidth: 18
            Layout.preferredHeight: 14
            Layout.alignment: Qt.AlignTop

            SkinSymbol {
                visible: row.revealPath.length > 0
                anchors.centerIn: parent
                name: "folder"
                size: 11
                color: Skin.palette.secondaryLabel
            }
            MouseArea {
                id: revealArea
                enabled: row.revealPath.length > 0
                anchors.fill: parent
                anchors.margins: -3
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: Texts.t("在文件管理器中显示")
                Accessible.onPressAction: row.revealRequested(row.revealPath)
                onClicked: row.revealRequested(row.revealPath)
            }
            SkinToolTip {
                visible: revealArea.containsMouse && row.revealPath.length > 0
                text: row.helpText
            }
        }

        Item {
            objectName: "historyRecordRow.actions"
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: -4

            Accessible.role: Accessible.Button
            Accessible.name: Texts.t("清除此文件的历史记录")

            Rectangle {
                anchors.fill: parent
                radius: 5
                color: SkinKit.fade(Skin.palette.accent, row.menuOpen ? 0.12 : 0)
            }
            SkinSymbol {
                anchors.centerIn: parent
                name: "ellipsis.circle"
                size: 13
                color: row.menuOpen ? Skin.palette.accent : Skin.palette.secondaryLabel
            }
            MouseArea {
                id: actionsArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: row.actionsRequested()
            }
            SkinToolTip {
                visible: actionsArea.containsMouse
                text: Texts.t("清除此文件的历史记录")
            }
        }
    }

    RightClickCatcher {
        anchors.fill: parent
        onRightClicked: row.actionsRequested()
    }

    // Beside the row, centred on it and kept inside the window; it takes the focus (Escape
    // closes it) and hands it back when it closes.
    Popup {
        id: menu
        objectName: "historyRecordRow.menu"
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        property Item returnFocusTo: null

        function place() {
            const win = row.Window.window
            const w = Math.max(width, implicitWidth)
            const h = Math.max(height, implicitHeight)
            if (!win) {
                x = row.width - w - 4
                y = row.height
                return
            }
            const corner = row.mapToItem(null, 0, 0)
            const at = SkinKit.popoverPosition(Qt.rect(corner.x, corner.y, row.width, row.height),
                                               Qt.size(w, h), Qt.size(win.width, win.height))
            const local = row.mapFromItem(null, at.x, at.y)
            x = local.x
            y = local.y
        }

        onOpened: menu.contentItem.forceActiveFocus(Qt.PopupFocusReason)
        onClosed: {
            const back = returnFocusTo
            returnFocusTo = null
            if (back && back.visible && back.enabled)
                back.forceActiveFocus(Qt.PopupFocusReason)
            row.actionsDismissed()
        }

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
