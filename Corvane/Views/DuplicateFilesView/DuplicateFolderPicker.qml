pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// Chooses several folders at once for the compare list: browse one folder at a time, tick
// any number of folders along the way, and "添加" hands them over in the order ticked.
Dialog {
    id: picker

    readonly property alias browser: browser

    signal chosen(var paths)

    objectName: "duplicateFolderPicker"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(560, parent ? parent.width - 40 : 560)
    height: Math.min(480, parent ? parent.height - 40 : 480)
    title: Texts.t("选择要比对重复文件的目录")
    // The skin's colours for the dialog's own ground, title, rows and buttons, so that the
    // skin-coloured texts inside read in dark skins as in light ones.
    palette.window: SkinKit.opaque(Skin.palette.pageBackground)
    palette.windowText: Skin.palette.label
    palette.base: SkinKit.opaque(Skin.palette.pageBackground)
    palette.alternateBase: SkinKit.opaque(Skin.palette.pageBackground)
    palette.text: Skin.palette.label
    palette.button: SkinKit.opaque(Skin.palette.controlBackground)
    palette.buttonText: Skin.palette.label
    palette.light: SkinKit.opaque(Skin.palette.controlBackground)
    palette.midlight: SkinKit.opaque(Skin.palette.controlBackground)
    palette.mid: Skin.palette.separator
    palette.dark: Skin.palette.separator
    palette.highlight: Skin.palette.accent
    palette.highlightedText: Skin.palette.onAccent

    // The control that opened the picker (添加目录) gets the keys back once it closes, unless
    // the page has put them elsewhere meanwhile.
    property Item returnFocusTo: null
    onAboutToShow: {
        browser.clearChosen()
        const current = parent ? parent.Window.activeFocusItem : null
        returnFocusTo = current && current !== current.Window.contentItem ? current : null
    }
    // qmllint disable type
    onClosed: if (returnFocusTo) Qt.callLater(picker.giveFocusBack, returnFocusTo)
    // qmllint enable type
    function giveFocusBack(back) {
        returnFocusTo = null
        if (!back || picker.visible)
            return
        const now = back.Window.activeFocusItem
        const free = now === null || now === back.Window.contentItem || pickerKeys.isStranded(now)
        if (free && back.visible && back.enabled)
            back.forceActiveFocus(Qt.PopupFocusReason)
    }
    onAccepted: chosen(browser.chosen)
    // Each time it opens (the dialog would give back the button last focused in it), and after
    // each new folder (whose rows replace the focused one), the keyboard is on the first row,
    // else on 添加.
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onOpened: Qt.callLater(picker.focusFirstRow)
    // qmllint enable type
    function keepKeyboardFocus() {
        if (picker.opened && pickerKeys.isStranded(picker.contentItem.Window.activeFocusItem))
            picker.focusFirstRow()
    }
    function focusFirstRow() {
        if (!picker.opened)
            return
        folders.currentIndex = 0
        const row = folders.count > 0 ? folders.itemAtIndex(0) : null
        if (row && row.enabled)
            row.forceActiveFocus(Qt.TabFocusReason)
        else
            addButton.forceActiveFocus(Qt.TabFocusReason)
    }

    DuplicatePageFolderBrowser {
        id: browser
        // qmllint disable type
        onFolderChanged: Qt.callLater(picker.keepKeyboardFocus)
        // qmllint enable type
    }

    KeyboardFocus {
        id: pickerKeys
    }

    // Backspace and Alt+Up go to the parent folder, as in the desktop's file choosers.
    function goUpByKey(event) {
        const up = event.key === Qt.Key_Backspace && event.modifiers === Qt.NoModifier
                   || event.key === Qt.Key_Up && event.modifiers === Qt.AltModifier
        if (!up)
            return
        event.accepted = true
        picker.goUp()
    }
    // Up by ↑ or a key: the keys go on in the parent folder's rows, wherever they were.
    function goUp() {
        if (!browser.canGoUp)
            return
        browser.goUp()
        // qmllint disable type
        Qt.callLater(picker.focusFirstRow)
        // qmllint enable type
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 8
        Keys.onPressed: event => picker.goUpByKey(event)
        // Return and Enter press a focused button (↑ among them), as Space does.
        Keys.onReturnPressed: event => event.accepted = pickerKeys.pressButton(picker.contentItem.Window.activeFocusItem)
        Keys.onEnterPressed: event => event.accepted = pickerKeys.pressButton(picker.contentItem.Window.activeFocusItem)
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            DuplicateIconButton {
                objectName: "duplicateFolderPicker.up"
                symbol: "arrow.up"
                symbolSize: 13
                enabled: browser.canGoUp
                onClicked: picker.goUp()
            }
            Text {
                Layout.fillWidth: true
                text: DuplicatePageKit.shownPath(browser.folder)
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.label
            }
        }
        ListView {
            // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
            // the rows changed by its old place, which is gone ("DelegateModel::cancel").
            cacheBuffer: 0
            id: folders
            objectName: "duplicateFolderPicker.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: browser.entries
            ScrollBar.vertical: SkinScrollBar {}
            // One Tab stop: Tab brings the keys to the current row, the arrows move between the
            // rows, Home and End go to the first and the last.
            activeFocusOnTab: true
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Home || event.key === Qt.Key_End) && event.modifiers === Qt.NoModifier
                        && folders.count > 0) {
                    folders.currentIndex = event.key === Qt.Key_Home ? 0 : folders.count - 1
                    folders.positionViewAtIndex(folders.currentIndex, ListView.Contain)
                    event.accepted = true
                }
            }
            delegate: ItemDelegate {
                id: entry
                required property string modelData
                readonly property string path: browser.pathOf(modelData)
                // Qt 6.4's qmllint knows no array methods on string lists.
                // qmllint disable type
                readonly property bool ticked: browser.chosen.indexOf(path) >= 0
                // qmllint enable type
                readonly property bool isFolder: browser.isFolder(modelData)
                // Made in the background ahead of the scroll, a row lies unplaced at the list's
                // top until it is complete; only then may Tab reach it.
                property bool complete: false
                enabled: complete
                Component.onCompleted: complete = true
                width: folders.width
                // Room above and below for the ring of the row's check box.
                height: 34
                // Room for the rings of the row's buttons (and the scroll bar) inside the clipped list.
                leftPadding: 14
                rightPadding: 18
                onDoubleClicked: if (isFolder) browser.enter(modelData)
                // By keys on the row itself: Space ticks it, Return or Right opens the folder;
                // Alt+Up goes up before the list takes Up. Its buttons are for the pointer.
                Keys.onPressed: event => picker.goUpByKey(event)
                Keys.onSpacePressed: browser.toggle(entry.path)
                Keys.onReturnPressed: if (isFolder) browser.enter(modelData)
                Keys.onEnterPressed: if (isFolder) browser.enter(modelData)
                Keys.onRightPressed: if (isFolder) browser.enter(modelData)
                Accessible.checkable: true
                Accessible.checked: ticked
                contentItem: RowLayout {
                    spacing: 8
                    DuplicateIconButton {
                        symbol: entry.ticked ? "checkmark.square.fill" : "square"
                        symbolSize: 13
                        tint: entry.ticked ? Skin.palette.accent : Skin.palette.secondaryLabel
                        focusPolicy: Qt.NoFocus
                        onClicked: browser.toggle(entry.path)
                    }
                    SkinSymbol {
                        name: entry.isFolder ? "folder.fill" : "doc"
                        size: 13
                        color: entry.isFolder ? Skin.palette.accent : Skin.palette.secondaryLabel
                    }
                    Text {
                        Layout.fillWidth: true
                        text: DuplicatePageKit.shownPath(entry.modelData)
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.family: Fonts.sans
                        font.pixelSize: Skin.style.size.running
                        color: Skin.palette.label
                    }
                    DuplicateIconButton {
                        visible: entry.isFolder
                        symbol: "chevron.right"
                        symbolSize: 11
                        focusPolicy: Qt.NoFocus
                        onClicked: browser.enter(entry.modelData)
                    }
                }
                // Inside the row: the list clips what lies outside.
                SkinFocusRing {
                    control: entry
                    spread: -2
                }
            }
        }
        Text {
            Layout.fillWidth: true
            // Qt 6.4's qmllint knows no array methods on string lists.
            // qmllint disable type
            text: DuplicatePageKit.shownPath(browser.chosen.join("\n"))
            // qmllint enable type
            textFormat: Text.PlainText
            visible: browser.chosen.length > 0
            elide: Text.ElideMiddle
            maximumLineCount: 3
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
        }
    }

    // Qt 6.4's qmllint does not know DialogButtonBox's button roles.
    // qmllint disable type
    footer: DialogButtonBox {
        // Backspace and Alt+Up go up from the buttons too (a folder without subfolders leaves
        // the keys on 添加).
        Keys.onPressed: event => picker.goUpByKey(event)
        // Return and Enter press the focused button, as Space does.
        Keys.onReturnPressed: event => event.accepted = pickerKeys.pressButton(picker.contentItem.Window.activeFocusItem)
        Keys.onEnterPressed: event => event.accepted = pickerKeys.pressButton(picker.contentItem.Window.activeFocusItem)
        // Declared in the order the box lays them out here (accept first), which Tab follows.
        Button {
            id: addButton
            objectName: "duplicateFolderPicker.add"
            text: Texts.t("添加")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            SkinFocusRing {}
        }
        Button {
            objectName: "duplicateFolderPicker.cancel"
            text: Texts.t("取消")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            SkinFocusRing {}
        }
    }
    // qmllint enable type
}
