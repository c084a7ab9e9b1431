import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// Ctrl+Q in the main window asks the application to quit whatever the window shows: a page, a
// preview sheet over it, a menu open on it.
KeysTestCase {
    id: testCase
    name: "MainWindowQuit"
    when: windowShown

    Component {
        id: mainHost
        Item {
            property alias preview: shellPreview
            property alias window: main
            ShellPreview {
                id: shellPreview
                content: "junk"
            }
            MainWindow {
                id: main
                shell: shellPreview.shell
            }
        }
    }

    SignalSpy {
        id: quits
        signalName: "activated"
    }

    function openMain() {
        const host = createTemporaryObject(mainHost, testCase)
        verify(host)
        verify(host.preview.scanNow())
        const main = host.window
        main.show()
        main.requestActivate()
        tryVerify(() => main.active, 5000, "the main window is the active one")
        quits.target = findChild(main.contentItem, "main.quitShortcut")
        verify(quits.target, "the quit shortcut")
        quits.clear()
        return main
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
    function nothingOpen(main) {
        const list = findChild(resultsPage(main), "resultsList.list")
        list.forceActiveFocus(Qt.TabFocusReason)
        return list
    }
    function previewSheet(main) {
        const page = showPage(main, "duplicates")
        const scan = main.shell.scanController
        page.preview(scan.items.get(0).path)
        tryCompare(page.previewSheet, "opened", true)
        return page.previewSheet.content
    }
    function sortMenu(main) {
        const page = resultsPage(main)
        const button = findChild(page, "resultsHeader.sort")
        const menu = findChild(page, "resultsHeader.sortMenu")
        button.forceActiveFocus(Qt.TabFocusReason)
        pressOn(button, Qt.Key_Space)
        tryVerify(() => menu.opened)
        const first = menu.keysList.entries()[0]
        tryVerify(() => first.activeFocus)
        return first
    }

    function test_ctrlQQuits_data() {
        return [
            { tag: "a page", open: nothingOpen },
            { tag: "a preview sheet", open: previewSheet },
            { tag: "a menu", open: sortMenu },
        ]
    }
    function test_ctrlQQuits(data) {
        const main = openMain()
        const holder = data.open(main)
        pressOn(holder, Qt.Key_Q, Qt.ControlModifier)
        compare(quits.count, 1, "quit asked for over " + data.tag)
    }
}
