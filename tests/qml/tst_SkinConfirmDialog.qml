import QtQuick
import QtTest
import Corvane

KeysTestCase {
    id: testCase
    name: "SkinConfirmDialog"
    when: windowShown
    width: 700
    height: 500

    // A page with a button behind the dialog, presenting it the way pages do: the dialog's
    // actions hide it again.
    Component {
        id: pageComponent
        Item {
            id: page
            property alias dialog: dialog
            property alias behind: behind
            property bool confirming: true
            property int cancels: 0
            property int confirms: 0
            property int behindClicks: 0
            anchors.fill: parent

            MouseArea {
                id: behind
                objectName: "behind"
                x: 10
                y: 10
                width: 80
                height: 40
                onClicked: page.behindClicks++
            }

            SkinConfirmDialog {
                id: dialog
                anchors.fill: parent
                isPresented: page.confirming
                title: "移到废纸篓？"
                message: "12 个项目将移到废纸篓。"
                confirmTitle: "移到废纸篓"
                onCancel: { page.cancels++; page.confirming = false }
                onConfirm: { page.confirms++; page.confirming = false }
            }
        }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
    }

    function cleanup() {
        useSkin("classic")
    }

    function makePage(properties) {
        const page = createTemporaryObject(pageComponent, host(), properties || {})
        verify(page)
        if (page.confirming)
            tryCompare(page.dialog, "opacity", 1)
        return page
    }

    function test_escapeCancelsExactlyOnce_data() {
        return [
            { tag: "focus in the card", skin: "eva", focus: "card" },
            { tag: "focus on the cancel button", skin: "cyberpunk", focus: "confirmCancel" },
            { tag: "focus on the confirm button", skin: "steam", focus: "confirmConfirm" },
            { tag: "classic", skin: "classic", focus: "card" },
        ]
    }

    function test_escapeCancelsExactlyOnce(data) {
        useSkin(data.skin)
        const page = makePage()
        if (data.focus !== "card")
            findChild(page.dialog, data.focus).forceActiveFocus()
        verify(page.dialog.card.activeFocus)
        pressOn(page.dialog.card, Qt.Key_Escape)
        compare(page.cancels, 1)
        compare(page.confirms, 0)
        verify(!page.dialog.isPresented)
        // Dismissed: a second Escape reaches nothing.
        pressOn(testCase.Window.window, Qt.Key_Escape)
        compare(page.cancels, 1)
    }

    // Escape counts once even when the page keeps the dialog up.
    function test_escapeWhileStillPresented() {
        useSkin("industrial")
        const page = makePage()
        page.dialog.cancel.connect(() => page.confirming = true)
        pressOn(page.dialog.card, Qt.Key_Escape)
        compare(page.cancels, 1)
        verify(page.dialog.isPresented)
        pressOn(page.dialog.card, Qt.Key_Escape)
        compare(page.cancels, 2)
    }

    // The dialog opens on its default button; Return and Enter press the focused one.
    function test_returnPressesTheFocusedButton_data() {
        return [
            { tag: "return", key: Qt.Key_Return, tabs: 0, confirms: 1, cancels: 0 },
            { tag: "enter", key: Qt.Key_Enter, tabs: 0, confirms: 1, cancels: 0 },
            { tag: "tab to cancel", key: Qt.Key_Return, tabs: 1, confirms: 0, cancels: 1 },
            { tag: "tab around to confirm", key: Qt.Key_Return, tabs: 2, confirms: 1, cancels: 0 },
            { tag: "nothing to confirm", key: Qt.Key_Return, tabs: 0, showsConfirm: false, confirms: 0, cancels: 1 },
        ]
    }

    function test_returnPressesTheFocusedButton(data) {
        useSkin("resonance")
        const page = makePage({ confirming: false })
        page.dialog.showsConfirm = data.showsConfirm !== false
        page.confirming = true
        const byDefault = findChild(page.dialog, data.showsConfirm === false ? "confirmCancel" : "confirmConfirm")
        verify(byDefault.activeFocus)
        verify(!byDefault.visualFocus, "no ring before a key")
        for (let i = 0; i < data.tabs; ++i)
            pressOn(page.dialog.card, Qt.Key_Tab)
        if (data.tabs > 0) {
            const focused = findChild(page.dialog, data.tabs % 2 ? "confirmCancel" : "confirmConfirm")
            verify(focused.activeFocus)
            verify(findChild(focused, "skinFocusRing").visible)
        }
        pressOn(page.dialog.card, data.key)
        compare(page.confirms, data.confirms)
        compare(page.cancels, data.cancels)
    }

    function test_backdropClickCancelsAndShieldsThePage() {
        useSkin("precision")
        const page = makePage()
        mouseClick(page.behind) // on the backdrop, over the page's button
        compare(page.cancels, 1)
        compare(page.confirms, 0)
        compare(page.behindClicks, 0)
    }

    function test_clicksOnTheCardDoNotCancel() {
        useSkin("eva")
        const page = makePage()
        const card = page.dialog.card
        mouseClick(card, 10, 10)
        mouseClick(card, card.width / 2, card.height / 2)
        compare(page.cancels, 0)
        verify(page.dialog.isPresented)
    }

    function test_buttons() {
        useSkin("cyberpunk")
        const page = makePage()
        mouseClick(findChild(page.dialog, "confirmConfirm"))
        compare(page.confirms, 1)
        page.confirming = true
        tryCompare(page.dialog, "opacity", 1)
        mouseClick(findChild(page.dialog, "confirmCancel"))
        compare(page.cancels, 1)
        compare(page.confirms, 1)
    }

    function test_hiddenDialogLeavesThePageAlone() {
        useSkin("steam")
        const page = makePage({ confirming: false })
        tryCompare(page.dialog, "visible", false)
        mouseClick(page.behind)
        compare(page.behindClicks, 1)
        // Keys the window gets while the hidden dialog is out of the way.
        pressOn(testCase.Window.window, Qt.Key_Escape)
        pressOn(testCase.Window.window, Qt.Key_Return)
        compare(page.cancels, 0)
        compare(page.confirms, 0)
    }

    function test_focusReturnsAfterwards() {
        useSkin("eva")
        const page = makePage({ confirming: false })
        page.behind.forceActiveFocus()
        page.confirming = true
        verify(page.dialog.card.activeFocus)
        pressOn(page.dialog.card, Qt.Key_Escape)
        verify(page.behind.activeFocus)
    }

    Component {
        id: stopBehind
        SkinButton { objectName: "stopBehind"; text: "扫描" }
    }

    function test_tabStaysOnTheCard_data() {
        return [
            { tag: "two buttons", showsConfirm: true },
            { tag: "only cancel", showsConfirm: false },
        ]
    }

    // Tab and Shift+Tab go round the card's buttons and never reach the page's own stops.
    function test_tabStaysOnTheCard(data) {
        const page = makePage({ confirming: false })
        const behind = createTemporaryObject(stopBehind, page)
        page.dialog.showsConfirm = data.showsConfirm
        behind.forceActiveFocus(Qt.TabFocusReason)
        page.confirming = true
        tryVerify(() => page.dialog.card.activeFocus)
        for (const key of [Qt.Key_Tab, Qt.Key_Backtab]) {
            for (let i = 0; i < 3; ++i) {
                pressOn(testCase.Window.window.activeFocusItem, key)
                verify(page.dialog.isInside(testCase.Window.window.activeFocusItem),
                       "the keys left the card for " + testCase.Window.window.activeFocusItem)
            }
        }
        pressOn(testCase.Window.window.activeFocusItem, Qt.Key_Escape)
        verify(behind.activeFocus, "Escape gives the keys back")
    }

    function test_wordingPerSkin_data() {
        return [
            { tag: "classic", skin: "classic", destructive: false, banner: false, cancel: "取消", confirm: "移到废纸篓",
              symbol: "questionmark.circle", tag2: "" },
            { tag: "classic destructive", skin: "classic", destructive: true, banner: false, cancel: "取消",
              confirm: "移到废纸篓", symbol: "exclamationmark.triangle.fill", tag2: "" },
            { tag: "eva question", skin: "eva", destructive: false, banner: "◢ CORVANE // CONFIRM",
              cancel: "[CANCEL] 取消", confirm: "[EXECUTE] 移到废纸篓", symbol: "questionmark.circle", tag2: "NO.UPLOAD" },
            { tag: "steam destructive", skin: "steam", destructive: true, banner: "◢ CORVANE // CONFIRM.DESTRUCTIVE",
              cancel: "[CANCEL] 取消", confirm: "[EXECUTE] 移到废纸篓", symbol: "exclamationmark.triangle.fill",
              tag2: "IRREVERSIBLE" },
        ]
    }

    function test_wordingPerSkin(data) {
        useSkin(data.skin)
        const page = makePage()
        page.dialog.destructive = data.destructive
        const dialog = page.dialog
        const banner = findChild(dialog, "confirmBanner")
        compare(banner.visible, data.banner !== false)
        if (data.banner !== false)
            compare(banner.text, data.banner)
        compare(findChild(dialog, "confirmCancel").text, SkinKit.localized(data.cancel))
        const confirm = findChild(dialog, "confirmConfirm")
        compare(confirm.text, data.confirm)
        compare(confirm.danger, data.destructive)
        compare(confirm.primary, !data.destructive)
        compare(findChild(dialog, "confirmSymbol").name, data.symbol)
        compare(findChild(dialog, "confirmTags").visible, data.tag2 !== "")
        if (data.tag2 !== "")
            compare(findChild(dialog, "confirmTag").text, data.tag2)
        compare(findChild(dialog, "confirmBrackets").visible, data.skin !== "classic")
        compare(dialog.signalColor, data.destructive ? dialog.colors.red : dialog.colors.accent)
    }

    function test_skinChangeRedrawsAnOpenDialog() {
        useSkin("eva")
        const page = makePage()
        verify(findChild(page.dialog, "confirmBanner").visible)
        useSkin("classic")
        verify(!findChild(page.dialog, "confirmBanner").visible)
        compare(findChild(page.dialog, "confirmCancel").text, SkinKit.localized("取消"))
    }

    function test_longMessageWrapsInsideTheCard() {
        useSkin("industrial")
        const page = makePage()
        const card = page.dialog.card
        const before = card.height
        page.dialog.message = "很长的说明。".repeat(40)
        tryVerify(() => card.height > before)
        compare(card.width, 440)
        const message = findChild(page.dialog, "confirmMessage")
        compare(message.width, 440 - 36)
        compare(message.truncated, false)
    }
}
