import QtQuick
import QtQuick.Controls
import QtTest
import Corvane

// Return and Enter that no item took press the focused button as Space does (what the main
// window's root view does with them); items that take Return themselves keep it.
KeysTestCase {
    id: testCase
    name: "ReturnPressesButtons"
    when: windowShown
    width: 400
    height: 300

    Component {
        id: hostComponent
        FocusScope {
            id: host
            property alias button: button
            property alias check: check
            property alias field: field
            property alias own: own
            property alias disabled: disabled
            property int clicks: 0
            property int ownClicks: 0
            property int disabledClicks: 0
            property int accepted: 0
            anchors.fill: parent
            focus: true
            Keys.onReturnPressed: event => event.accepted = returnKeys.pressButton(host.Window.activeFocusItem)
            Keys.onEnterPressed: event => event.accepted = returnKeys.pressButton(host.Window.activeFocusItem)
            KeyboardFocus {
                id: returnKeys
            }
            Column {
                Button {
                    id: button
                    text: "全选"
                    onClicked: host.clicks++
                }
                CheckBox {
                    id: check
                    text: "check"
                }
                Button {
                    id: own
                    text: "own"
                    Keys.onReturnPressed: host.ownClicks++
                    Keys.onEnterPressed: host.ownClicks++
                    onClicked: host.ownClicks += 10
                }
                Button {
                    id: disabled
                    enabled: false
                    onClicked: host.disabledClicks++
                }
                TextField {
                    id: field
                    onAccepted: host.accepted++
                }
            }
        }
    }

    function test_returnAndEnter_data() {
        return [
            { tag: "return", key: Qt.Key_Return },
            { tag: "enter", key: Qt.Key_Enter },
        ]
    }

    function test_returnAndEnter(data) {
        const host = createTemporaryObject(hostComponent, testCase.Window.window.contentItem)
        host.button.forceActiveFocus()
        pressOn(host.button, data.key)
        compare(host.clicks, 1, "a focused button is pressed")

        host.check.forceActiveFocus()
        pressOn(host.check, data.key)
        verify(host.check.checked, "a focused check box toggles")

        host.own.forceActiveFocus()
        pressOn(host.own, data.key)
        compare(host.ownClicks, 1, "a button that takes Return itself is not pressed twice")

        host.field.forceActiveFocus()
        pressOn(host.field, data.key)
        compare(host.accepted, 1)
        compare(host.clicks, 1, "Return in a text field presses no button")
    }

    function test_disabledOrUnfocusedIsNotPressed() {
        const host = createTemporaryObject(hostComponent, testCase.Window.window.contentItem)
        compare(returnKeysOf(host).pressButton(host.disabled), false)
        compare(host.disabledClicks, 0)
        compare(returnKeysOf(host).pressButton(host.button), false, "a button without the focus")
        compare(host.clicks, 0)
        compare(returnKeysOf(host).pressButton(null), false)
    }

    // What a sheet with its own default uses: only a push button is pressed, a focused check
    // box is left alone (its Return goes to the default).
    function test_pushButtonOnly() {
        const host = createTemporaryObject(hostComponent, testCase.Window.window.contentItem)
        const keys = returnKeysOf(host)
        host.check.forceActiveFocus()
        compare(keys.pressPushButton(host.check), false)
        compare(host.check.checked, false)
        host.button.forceActiveFocus()
        compare(keys.pressPushButton(host.button), true)
        compare(host.clicks, 1)
        compare(keys.pressPushButton(host.field), false, "not a button")
        compare(keys.pressPushButton(null), false)
    }

    function returnKeysOf(host) {
        for (let i = 0; i < host.data.length; ++i) {
            if (host.data[i] instanceof KeyboardFocus)
                return host.data[i]
        }
        fail("no KeyboardFocus")
    }
}
