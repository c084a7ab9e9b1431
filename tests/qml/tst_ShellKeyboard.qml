import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The main window by keys: the sidebar keeps the focus while its arrows change the page, and
// a page left behind answers no key of the window any more.
Item {
    id: root
    width: 1000
    height: 690

    ShellPreview {
        id: preview
        content: "junk"
    }

    RootView {
        id: rootView
        anchors.fill: parent
        shell: preview.shell
    }

    KeysTestCase {
        name: "ShellKeyboard"
        when: windowShown

        function sidebarHoldsTheFocus() {
            for (let item = root.Window.activeFocusItem; item; item = item.parent) {
                if (item === rootView.sidebar.list)
                    return true
            }
            return false
        }

        function showPage(section) {
            rootView.navigator.selection = section
            tryVerify(() => rootView.page.item !== null && rootView.page.shownSection === section, 5000, section)
        }

        // Every page in turn by the Down arrow, in the classic skin and a console skin, and back
        // up by one: the sidebar holds the focus throughout, so Tab then enters the page.
        function test_sidebarArrowsKeepTheFocus() {
            verify(preview.scanNow())
            const sections = []
            for (let i = 0; i < rootView.sidebar.list.count; ++i)
                sections.push(rootView.sidebar.model.sectionAt(i))
            for (const skin of ["classic", "cyberpunk"]) {
                root.Window.window.Skin.skin = skin
                showPage(sections[0])
                rootView.sidebar.list.forceActiveFocus(Qt.TabFocusReason)
                for (let step = 1; step < sections.length; ++step) {
                    pressOn(rootView.sidebar.list, Qt.Key_Down)
                    tryVerify(() => rootView.page.shownSection === sections[step], 5000, sections[step])
                    wait(20)
                    verify(sidebarHoldsTheFocus(), skin + " " + sections[step] + " took the focus: " + root.Window.activeFocusItem)
                }
                pressOn(rootView.sidebar.list, Qt.Key_Up)
                tryVerify(() => rootView.page.shownSection === sections[sections.length - 2], 5000)
                wait(20)
                verify(sidebarHoldsTheFocus(), skin)
            }
            root.Window.window.Skin.skin = "classic"
        }

        Component {
            id: alertHost
            Item {
                property alias alert: alert
                HistoryAlert {
                    id: alert
                    title: "title"
                    message: "message"
                }
            }
        }

        SignalSpy {
            id: dismissed
            signalName: "dismissed"
        }

        // A presented alert answers Return, and stops answering as soon as its page is hidden.
        function test_hiddenAlertAnswersNoReturn() {
            // Away from the overview, whose own Return would make the key ambiguous.
            showPage("trash")
            const host = createTemporaryObject(alertHost, root)
            dismissed.target = host.alert
            host.alert.isPresented = true
            // The alert answers through a shortcut of the window.
            pressOn(root.Window.window, Qt.Key_Return)
            compare(dismissed.count, 1)
            host.visible = false
            pressOn(root.Window.window, Qt.Key_Return)
            compare(dismissed.count, 1, "hidden")
        }

        // Home and End in the sidebar go to the first and the last page; the list keeps the
        // focus and the row comes into view.
        function test_sidebarHomeAndEnd() {
            const list = rootView.sidebar.list
            showPage("history")
            list.forceActiveFocus(Qt.TabFocusReason)
            pressOn(list, Qt.Key_End)
            const last = rootView.sidebar.model.sectionAt(list.count - 1)
            tryVerify(() => rootView.page.shownSection === last, 5000)
            verify(sidebarHoldsTheFocus())
            tryVerify(() => list.currentItem && list.currentIndex === list.count - 1)
            pressOn(list, Qt.Key_Home)
            tryVerify(() => rootView.page.shownSection === rootView.sidebar.model.sectionAt(0), 5000)
            verify(sidebarHoldsTheFocus())
            compare(list.currentIndex, 0)
        }

        // Return presses the focused button, as Space does: "重新扫描" on the overview and the
        // sidebar's scan card start a scan instead of the page's default ("查看清理清单"). With
        // no button focused the default still answers.
        function test_returnPressesTheFocusedButton_data() {
            return [
                { tag: "classic 重新扫描", skin: "classic", button: "rescan" },
                { tag: "classic scan card", skin: "classic", button: "sidebar.scan-action" },
                { tag: "cyberpunk 重新扫描", skin: "cyberpunk", button: "rescan" },
                { tag: "cyberpunk scan button", skin: "cyberpunk", button: "sidebar.scanButton" },
            ]
        }

        function test_returnPressesTheFocusedButton(data) {
            root.Window.window.Skin.skin = data.skin
            rootView.visible = false
            const host = createTemporaryObject(shellComponent, root)
            const view = host.rootView
            const scan = host.preview.shell.scanController
            verify(host.preview.scanNow())
            tryVerify(() => !scan.isScanning, 20000)
            compare(view.page.shownSection, "overview")
            const button = data.button === "rescan" ? findChild(view.page.item, "overviewScanPanel.rescan").item
                                                    : findChild(view.sidebar, data.button)
            verify(button, data.button)
            tryVerify(() => button.visible && button.enabled)
            button.forceActiveFocus(Qt.TabFocusReason)
            // The fixture's scan can end within the key's own turn: count its start.
            scanStarted.target = scan
            scanStarted.clear()
            pressOn(button, Qt.Key_Return)
            tryCompare(scanStarted, "count", 1, 5000, "Return on the focused button scans")
            compare(view.navigator.selection, "overview", "Return did not open the results")
            tryVerify(() => !scan.isScanning, 20000)

            view.sidebar.list.forceActiveFocus(Qt.TabFocusReason)
            pressOn(view.sidebar.list, Qt.Key_Return)
            tryCompare(view.navigator, "selection", "clean")
            root.Window.window.Skin.skin = "classic"
            rootView.visible = true
        }

        // 查看清理清单 by keys opens the results with the keyboard on their list, not nowhere.
        function test_openingTheResultsByKeysFocusesTheirList() {
            rootView.visible = false
            const host = createTemporaryObject(shellComponent, root)
            const view = host.rootView
            const scan = host.preview.shell.scanController
            verify(host.preview.scanNow())
            tryVerify(() => !scan.isScanning, 20000)
            compare(view.page.shownSection, "overview")
            const open = findChild(view.page.item, "overviewScanPanel.primary")
            tryVerify(() => open.visible && open.enabled && open.text === Texts.t("查看清理清单"))
            open.forceActiveFocus(Qt.TabFocusReason)
            pressOn(open, Qt.Key_Space)
            tryCompare(view.navigator, "selection", "clean")
            tryVerify(() => view.page.shownSection === "clean", 5000)
            tryVerify(() => {
                const list = findChild(view.page.item, "resultsList.list")
                return list !== null && list.activeFocus
            }, 5000, "the results list has the keys: " + root.Window.activeFocusItem)
            rootView.visible = true
        }

        // The sidebar's scan button started and stopped by keys keeps the focus, also where the
        // skin swaps the start button for its cancel button while the scan runs.
        function test_sidebarScanButtonKeepsTheFocus_data() {
            return [
                { tag: "classic", skin: "classic", button: "sidebar.scan-action" },
                { tag: "cyberpunk", skin: "cyberpunk", button: "sidebar.scanButton" },
                { tag: "eva", skin: "eva", button: "sidebar.scanButton" },
            ]
        }

        function test_sidebarScanButtonKeepsTheFocus(data) {
            root.Window.window.Skin.skin = data.skin
            rootView.visible = false
            const host = createTemporaryObject(shellComponent, root)
            const view = host.rootView
            const scan = host.preview.shell.scanController
            const focused = () => {
                const item = root.Window.activeFocusItem
                return item !== null && item.objectName === data.button && item.visible ? item : null
            }
            const button = findChild(view.sidebar, data.button)
            verify(button, data.button)
            tryVerify(() => button.visible && button.enabled)
            host.preview.holdsScans = true
            button.forceActiveFocus(Qt.TabFocusReason)
            pressOn(button, Qt.Key_Space)
            tryVerify(() => scan.isScanning, 5000)
            tryVerify(() => focused() !== null, 5000, "the cancel button has the focus")
            pressOn(focused(), Qt.Key_Space)
            tryVerify(() => !scan.isScanning, 20000, "Space on the focused button cancels")
            verify(scan.lastScanCancelled)
            tryVerify(() => focused() !== null, 5000, "the start button has the focus back")
            host.preview.holdsScans = false
            root.Window.window.Skin.skin = "classic"
            rootView.visible = true
        }

        SignalSpy {
            id: scanStarted
            signalName: "scanStarted"
        }

        SignalSpy {
            id: overviewReturn
            signalName: "activated"
        }

        function returnShortcutOf(page) {
            for (let i = 0; i < page.data.length; ++i) {
                if (page.data[i].objectName === "overviewView.returnShortcut")
                    return page.data[i]
            }
            return null
        }

        Component {
            id: shellComponent
            Item {
                width: root.width
                height: root.height
                property alias preview: ownPreview
                property alias rootView: ownRoot
                ShellPreview {
                    id: ownPreview
                    content: "junk"
                }
                RootView {
                    id: ownRoot
                    anchors.fill: parent
                    shell: ownPreview.shell
                }
            }
        }

        // Return answers the overview (the window's first page) while it is shown; once another
        // page has taken its place, in the same turn of the event loop and with nothing
        // collected, the overview left behind answers nothing.
        function test_leftPageAnswersNoReturn() {
            rootView.visible = false
            const host = createTemporaryObject(shellComponent, root)
            const view = host.rootView
            compare(view.page.shownSection, "overview")
            const shortcut = returnShortcutOf(view.page.item)
            verify(shortcut)
            overviewReturn.target = shortcut
            view.sidebar.list.forceActiveFocus(Qt.TabFocusReason)
            pressOn(view.sidebar.list, Qt.Key_Return)
            compare(overviewReturn.count, 1, "Return on the overview")
            tryVerify(() => !host.preview.shell.scanController.isScanning, 20000)

            overviewReturn.clear()
            view.navigator.selection = "trash"
            verify(view.page.shownSection !== "overview")
            verify(!shortcut.enabled, "the overview left behind keeps its shortcut")
            pressOn(root.Window.window, Qt.Key_Return)
            compare(overviewReturn.count, 0, "the overview left behind answered Return")
            rootView.visible = true
        }
    }
}
