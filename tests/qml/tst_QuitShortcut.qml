import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// Ctrl+Q asks the application to quit from any of its windows, whatever the window shows: the
// main window with a page, a preview sheet or a menu over it, the settings window with a
// control or its combo box's list open, the about window and the tray's panel. With the main
// window open behind, only the active window's shortcut answers, and it answers once.
KeysTestCase {
    id: testCase
    name: "QuitShortcut"
    when: windowShown

    Component {
        id: host
        Item {
            property alias preview: shellPreview
            property alias main: mainWindow
            property alias settings: settingsWindow
            property alias about: aboutWindow
            property alias panel: panelWindow
            ShellPreview {
                id: shellPreview
                content: "junk"
            }
            MainWindow {
                id: mainWindow
                shell: shellPreview.shell
            }
            SettingsWindow {
                id: settingsWindow
                shell: shellPreview.shell
            }
            AboutWindow {
                id: aboutWindow
                shell: shellPreview.shell
                skin: "eva"
            }
            MenuBarPanelWindow {
                id: panelWindow
                shell: shellPreview.shell
            }
        }
    }

    // Each window's quit shortcut, activated and activated with another one in the way.
    Component {
        id: spyComponent
        SignalSpy { }
    }
    property var spies: []

    // The main window shown first, then `windowName` shown over it and made the active one.
    function open(windowName) {
        const made = createTemporaryObject(host, testCase)
        verify(made)
        verify(made.preview.scanNow())
        made.main.show()
        const window = made[windowName]
        if (window !== made.main)
            window.show()
        window.requestActivate()
        tryVerify(() => window.active && window.activeFocusItem !== null, 5000, windowName + " has the keys")
        spies = []
        for (const each of [made.main, made.settings, made.about, made.panel]) {
            const shortcut = findChild(each.contentItem, "app.quitShortcut")
            for (const signal of ["activated", "activatedAmbiguously"]) {
                if (shortcut)
                    spies.push(createTemporaryObject(spyComponent, testCase, { target: shortcut, signalName: signal }))
            }
        }
        return made
    }
    function count(signal) {
        return spies.filter(spy => spy.signalName === signal).reduce((sum, spy) => sum + spy.count, 0)
    }

    function showPage(main, section) {
        main.rootView.navigator.selection = section
        tryVerify(() => main.rootView.page.item !== null && main.rootView.page.shownSection === section, 5000, section)
        return main.rootView.page.item
    }

    // The results page, drawn and listing the scan's items.
    function resultsPage(main) {
        const page = showPage(main, "clean")
        const list = findChild(page, "resultsList.list")
        tryVerify(() => list.count > 0)
        waitForRendering(page)
        return page
    }

    // Each opens what Ctrl+Q is pressed over and gives the control that holds the keys.
    function nothingOpen(made) {
        const list = findChild(resultsPage(made.main), "resultsList.list")
        list.forceActiveFocus(Qt.TabFocusReason)
        return list
    }
    function previewSheet(made) {
        const page = showPage(made.main, "duplicates")
        const scan = made.main.shell.scanController
        page.preview(scan.items.get(0).path)
        tryCompare(page.previewSheet, "opened", true)
        return page.previewSheet.content
    }
    function sortMenu(made) {
        const page = resultsPage(made.main)
        const button = findChild(page, "resultsHeader.sort")
        const menu = findChild(page, "resultsHeader.sortMenu")
        button.forceActiveFocus(Qt.TabFocusReason)
        pressOn(button, Qt.Key_Space)
        tryVerify(() => menu.opened)
        const first = menu.keysList.entries()[0]
        tryVerify(() => first.activeFocus)
        return first
    }
    function settingsControl(made) {
        const control = findChild(made.settings.contentItem, "settings.scanAppLeftovers.switch")
        verify(control)
        control.forceActiveFocus(Qt.TabFocusReason)
        return control
    }
    function settingsComboList(made) {
        const combo = findChild(made.settings.contentItem, "settings.menuBarMetric")
        verify(combo)
        combo.forceActiveFocus(Qt.TabFocusReason)
        pressOn(combo, Qt.Key_Space)
        tryVerify(() => combo.popup.opened)
        tryVerify(() => combo.popup.contentItem.activeFocus || combo.activeFocus)
        return made.settings
    }
    function wholeWindow(made, windowName) {
        return made[windowName]
    }

    function test_ctrlQQuits_data() {
        return [
            { tag: "main window, a page", window: "main", open: nothingOpen },
            { tag: "main window, a preview sheet", window: "main", open: previewSheet },
            { tag: "main window, a menu", window: "main", open: sortMenu },
            { tag: "settings window, a control", window: "settings", open: settingsControl },
            { tag: "settings window, a combo box's list", window: "settings", open: settingsComboList },
            { tag: "about window", window: "about", open: wholeWindow },
            { tag: "tray panel", window: "panel", open: wholeWindow },
        ]
    }
    function test_ctrlQQuits(data) {
        const made = open(data.window)
        const holder = data.open(made, data.window)
        pressOn(holder, Qt.Key_Q, Qt.ControlModifier)
        compare(count("activated"), 1, "quit asked for once over " + data.tag)
        compare(count("activatedAmbiguously"), 0, "no other window's shortcut in the way")
    }
}
