import QtQuick
import QtTest
import Corvane

// The desktop alert the pages share: which button is the default, what Return, Escape and
// the buttons answer, and where the focus goes afterwards.
KeysTestCase {
    id: testCase
    name: "SkinConfirmAlert"
    when: windowShown
    width: 700
    height: 500

    Component {
        id: pageComponent
        Item {
            id: page
            property alias alert: alert
            property alias field: field
            property int cancels: 0
            property int confirms: 0
            anchors.fill: parent

            TextInput {
                id: field
                width: 100
                height: 20
            }

            SkinConfirmAlert {
                id: alert
                objectName: "alert"
                title: "彻底删除所选项目？"
                message: "将彻底删除所选 1 项。"
                confirmTitle: "彻底删除"
                onCancelled: { page.cancels++; presented = false }
                onConfirmed: { page.confirms++; presented = false }
            }
        }
    }

    // `byKey`: the window's last input before the alert opens is a key (as when Return on a
    // page's button asks), else a pointer press.
    function opened(settings, byKey) {
        const page = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        for (const key in settings)
            page.alert[key] = settings[key]
        mouseClick(page.field)
        page.field.forceActiveFocus()
        if (byKey)
            pressOn(page.field, Qt.Key_Shift)
        page.alert.presented = true
        tryCompare(page.alert, "opened", true)
        return page
    }

    function test_defaultButtonAndReturn_data() {
        return [
            { tag: "cancel is the default", settings: {}, focused: "alert.cancel", returnAnswers: "cancel" },
            { tag: "confirm is the default", settings: { confirmIsDefault: true, answersReturn: true },
              focused: "alert.confirm", returnAnswers: "confirm" },
            { tag: "nothing to confirm", settings: { confirmIsDefault: true, answersReturn: true, showsConfirm: false },
              focused: "alert.cancel", returnAnswers: "cancel" },
            { tag: "focused confirm without answersReturn", settings: { confirmIsDefault: true },
              focused: "alert.confirm", returnAnswers: "confirm" },
            { tag: "tab to cancel", settings: { confirmIsDefault: true, answersReturn: true }, tab: true,
              focused: "alert.cancel", returnAnswers: "cancel" },
            { tag: "tab to confirm", settings: {}, tab: true, focused: "alert.confirm", returnAnswers: "confirm" },
            { tag: "opened by a key", settings: {}, byKey: true, focused: "alert.cancel", returnAnswers: "cancel" },
            { tag: "opened by a key, confirm is the default", settings: { confirmIsDefault: true, answersReturn: true },
              byKey: true, focused: "alert.confirm", returnAnswers: "confirm" },
        ]
    }

    function test_defaultButtonAndReturn(data) {
        const page = opened(data.settings, data.byKey === true)
        if (data.tab) {
            tryVerify(() => page.alert.cancelButton.activeFocus || page.alert.confirmButton.activeFocus)
            pressOn(page.alert.cancelButton.activeFocus ? page.alert.cancelButton : page.alert.confirmButton,
                    Qt.Key_Tab)
        }
        const focused = findChild(page.alert, data.focused)
        tryVerify(() => focused.activeFocus, 5000, data.focused)
        const ring = findChild(focused, "skinFocusRing")
        verify(ring)
        compare(ring.visible, data.tab === true || data.byKey === true, "the ring shows when a key opened the alert or moved the focus")
        compare(findChild(page.alert, "alert.message").text, "将彻底删除所选 1 项。")
        compare(page.alert.confirmButton.visible, data.settings.showsConfirm !== false)
        pressOn(focused, Qt.Key_Return)
        tryCompare(page.alert, "opened", false)
        compare(page.confirms, data.returnAnswers === "confirm" ? 1 : 0)
        compare(page.cancels, data.returnAnswers === "cancel" ? 1 : 0)
    }

    function test_buttonsAndEscapeAnswerOnce_data() {
        return [
            { tag: "confirm, destructive", destructive: true, press: "confirm", confirms: 1, cancels: 0 },
            { tag: "confirm, accepting", destructive: false, press: "confirm", confirms: 1, cancels: 0 },
            { tag: "cancel", destructive: true, press: "cancel", confirms: 0, cancels: 1 },
            { tag: "escape", destructive: true, press: "escape", confirms: 0, cancels: 1 },
        ]
    }

    function test_buttonsAndEscapeAnswerOnce(data) {
        const page = opened({ destructive: data.destructive })
        if (data.press === "escape")
            pressOn(page.alert, Qt.Key_Escape)
        else
            mouseClick(data.press === "confirm" ? page.alert.confirmButton : page.alert.cancelButton)
        tryCompare(page.alert, "opened", false)
        compare(page.confirms, data.confirms)
        compare(page.cancels, data.cancels)
    }

    function test_focusGoesBackWhereItWas() {
        const page = opened({ restoresFocus: true })
        verify(!page.field.activeFocus)
        mouseClick(page.alert.cancelButton)
        tryCompare(page.alert, "opened", false)
        tryVerify(() => page.field.activeFocus)
    }

    // The desktop alert's proportions: the title in its own weight above the message, the
    // caution sign only on a destructive alert, the buttons at the right edge with the default
    // one marked.
    function test_dress_data() {
        return [
            { tag: "destructive, cancel is the default", settings: { destructive: true }, sign: true, marked: "cancel" },
            { tag: "move, confirm is the default", settings: { destructive: false, confirmIsDefault: true },
              sign: false, marked: "confirm" },
        ]
    }

    function test_dress(data) {
        const page = opened(data.settings, false)
        const alert = page.alert
        const layout = testCase.Window.window.Skin.style.alert
        const title = findChild(alert, "alert.title")
        compare(title.text, "彻底删除所选项目？")
        compare(title.font.weight, layout.titleWeight)
        verify(title.mapToItem(alert.contentItem, 0, 0).y < findChild(alert, "alert.message").mapToItem(alert.contentItem, 0, 0).y)
        compare(findChild(alert, "alert.sign").visible, data.sign)
        compare(alert.leftPadding, layout.padding)
        const box = alert.footer
        const confirm = alert.confirmButton.mapToItem(box, 0, 0, alert.confirmButton.width, alert.confirmButton.height)
        const cancel = alert.cancelButton.mapToItem(box, 0, 0, alert.cancelButton.width, alert.cancelButton.height)
        const rightmost = Math.max(confirm.x + confirm.width, cancel.x + cancel.width)
        verify(Math.abs(box.width - box.rightPadding - rightmost) < 1, "the buttons end at the right edge")
        verify(Math.min(confirm.x, cancel.x) > box.width / 3, "the buttons keep to the right")
        compare(alert.cancelButton.highlighted, data.marked === "cancel")
        compare(alert.confirmButton.highlighted, data.marked === "confirm")
        pressOn(alert, Qt.Key_Escape)
        tryCompare(alert, "opened", false)
    }
}
