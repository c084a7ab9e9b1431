import QtQuick
import QtTest

// A test case that presses a key only once the control the key is for holds the focus, so
// that a key never lands before a focus hand-over (a Qt.callLater, a popup opening) is done.
// Tests press keys through pressOn alone; a check of the tree holds them to it.
//
//   KeysTestCase { … pressOn(button, Qt.Key_Space) … pressOn(search, "z") }
TestCase {
    // Waits until `control` holds the active focus (a list, say, while its current row has
    // it; a window: while it is the active one), and fails naming what holds it instead.
    function waitForFocusOn(control, message) {
        verify(control, "no control to press a key on" + (message ? ": " + message : ""))
        const isWindow = control.activeFocus === undefined
        const focused = () => isWindow ? control.active : control.activeFocus
        for (let waited = 0; !focused() && waited < 5000; waited += 20)
            wait(20)
        if (!focused()) {
            const holder = isWindow ? "another window"
                                    : control.Window.window ? control.Window.window.activeFocusItem : null
            fail((message ? message + ": " : "") + control + " never took the focus; it is on " + holder)
        }
    }

    // Clicks `key` (a Qt.Key_ value, or one character) with `modifiers` on `control` once it
    // holds the focus.
    function pressOn(control, key, modifiers, message) {
        waitForFocusOn(control, message)
        keyClick(key, modifiers === undefined ? Qt.NoModifier : modifiers)
    }
}
