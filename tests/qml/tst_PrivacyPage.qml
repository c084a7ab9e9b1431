import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The privacy page over a fixture home with a Chromium profile: the scan finds its traces,
// the preview reads the profile's copies, a running Chromium holds its traces back, the
// chosen traces go to the Trash after the confirmation and the clean is restored from the
// history page. Also the sample states of the cards and the sheet.
KeysTestCase {
    id: testCase
    name: "PrivacyPage"
    when: windowShown
    width: 1000
    height: 690

    Component {
        id: pageComponent
        Item {
            id: host
            width: testCase.width
            height: testCase.height
            property alias page: page
            property alias privacy: privacy
            property alias preview: preview
            property string state: "live"
            property string previewState: ""
            property var running: []

            ShellPreview {
                id: preview
                content: "junk"
            }
            PrivacyPreview {
                id: privacy
                state: host.state
                preview: host.previewState
                running: host.running
                home: preview.home
                trashFolder: preview.trashFolder
            }
            PrivacyView {
                id: page
                anchors.fill: parent
                cleanController: preview.shell.cleanController
                pageModel: privacy.models
                scansOnAppear: host.state === "live"
            }
        }
    }

    Component {
        id: historyComponent
        HistoryView {
            anchors.fill: parent
        }
    }

    function makePage(state, previewState, running) {
        const host = createTemporaryObject(pageComponent, testCase.Window.window.contentItem,
                                           {state: state, previewState: previewState || "", running: running || []})
        verify(host)
        waitForRendering(host.page)
        return host
    }

    function confirm(host) {
        tryCompare(host.page.presenter, "confirming", true)
        if (host.page.confirmAlert.presented) {
            tryCompare(host.page.confirmAlert, "opened", true)
            mouseClick(host.page.confirmAlert.confirmButton)
        } else {
            mouseClick(findChild(host.page.confirmDialog, "confirmConfirm"))
        }
    }

    function test_scanPreviewCleanAndRestore() {
        const host = makePage("live", "", ["chromium"])
        const presenter = host.page.presenter
        tryCompare(presenter, "listState", "groups", 10000)
        const chrome = findChild(host.page, "privacyView.group.privacy.cookies.chrome")
        verify(chrome)
        verify(findChild(host.page, "privacyView.running.privacy.cookies.chrome").visible)
        // Chromium's profile is named as such; no Safari preview where Safari cannot be.
        compare(chrome.title, "Chromium Cookies")
        verify(findChild(host.page, "privacyView.preview.chrome"))
        verify(!findChild(host.page, "privacyView.preview.safari"))
        // Safari's cookie store lies in a protected folder: shown for review, never ticked.
        const safariCookies = findChild(host.page, "privacyView.group.privacy.cookies.safari")
        verify(safariCookies)
        verify(findChild(host.page, "privacyView.reviewOnly.privacy.cookies.safari").visible)
        presenter.toggle("privacy.cookies.safari")
        compare(safariCookies.selected, false)

        // The preview reads the profile's databases from copies.
        mouseClick(findChild(host.page, "privacyView.preview.chrome"))
        tryCompare(presenter, "previewOpen", true)
        tryCompare(presenter, "previewState", "browsing", 10000)
        compare(presenter.sites.count, 2)
        compare(presenter.sites.get(0).host, "localhost")
        compare(presenter.sites.get(0).countText, "2 cookies")
        presenter.previewTab = "downloads"
        compare(presenter.downloads.count, 2)
        compare(presenter.downloads.get(0).name, "notes.txt")
        mouseClick(findChild(host.page.previewPopup.contentItem, "browserPreviewSheet.close"))
        tryCompare(presenter, "previewOpen", false)
        // Opened by the mouse, it still closes with Escape.
        tryCompare(host.page.previewPopup, "visible", false)
        mouseClick(findChild(host.page, "privacyView.preview.chrome"))
        tryCompare(presenter, "previewOpen", true)
        tryCompare(host.page.previewPopup, "opened", true)
        pressOn(host.page.previewPopup, Qt.Key_Escape)
        tryCompare(presenter, "previewOpen", false)

        // Chromium runs: its cards do not tick.
        mouseClick(chrome)
        compare(presenter.cleanEnabled, false)

        // Chromium quits; the rescan lets them be ticked.
        host.running = []
        presenter.appear()
        tryVerify(() => !findChild(host.page, "privacyView.running.privacy.cookies.chrome").visible, 10000)
        // Below the fold: ticked through the presenter, as their cards would.
        presenter.toggle("privacy.cookies.chrome")
        presenter.toggle("privacy.recent.items")
        tryCompare(presenter, "cleanEnabled", true)
        verify(presenter.selectionText.startsWith("已选 2 个文件"), presenter.selectionText)

        const cleanButton = findChild(host.page, "privacyView.clean")
        tryCompare(cleanButton, "enabled", true)
        mouseClick(cleanButton)
        confirm(host)
        tryVerify(() => presenter.messageText.startsWith("已移入废纸篓 2 项"), 10000)
        verify(!host.privacy.exists(".config/chromium/Default/Network/Cookies"))
        verify(!host.privacy.exists(".local/share/recently-used.xbel"))
        verify(host.privacy.exists(".config/chromium/Default/History"))
        verify(host.privacy.exists("Library/Cookies/Cookies.binarycookies"))
        tryVerify(() => !findChild(host.page, "privacyView.group.privacy.recent.items"), 10000)
        const clean = host.preview.shell.cleanController
        verify(clean.hasLastOperation)

        // The history page lists the clean and puts it back.
        const history = createTemporaryObject(historyComponent, host, {
            historyModel: host.preview.shell.historyModel,
            cleanController: clean
        })
        verify(history)
        const historyPresenter = history.presenter
        verify(historyPresenter)
        historyPresenter.selectOperation(clean.lastOperation.id)
        tryCompare(historyPresenter, "selectedOperationId", clean.lastOperation.id)
        historyPresenter.restoreWholeOperation()
        tryVerify(() => host.privacy.exists(".local/share/recently-used.xbel"), 10000)
        verify(host.privacy.exists(".config/chromium/Default/Network/Cookies"))
    }

    function test_sampleStates() {
        let host = makePage("groups")
        const presenter = host.page.presenter
        compare(presenter.listState, "groups")
        verify(findChild(host.page, "privacyView.running.privacy.chat.messages").visible)
        compare(findChild(host.page, "privacyView.more.privacy.site.chrome").text, "… 另有 4 个文件")
        verify(!findChild(host.page, "privacyView.more.privacy.chat.messages").visible)
        compare(presenter.cleanEnabled, true)
        mouseClick(findChild(host.page, "privacyView.clean"))
        tryCompare(presenter, "confirming", true)
        if (host.page.confirmAlert.presented) {
            tryCompare(host.page.confirmAlert, "opened", true)
            mouseClick(host.page.confirmAlert.cancelButton)
        } else {
            mouseClick(findChild(host.page.confirmDialog, "confirmCancel"))
        }
        tryCompare(presenter, "confirming", false)
        compare(presenter.cleanEnabled, true)

        host = makePage("empty")
        compare(host.page.presenter.listState, "empty")
        verify(findChild(host.page, "privacyView.empty").visible)
        compare(host.page.presenter.cleanEnabled, false)

        host = makePage("cleaned")
        verify(findChild(host.page, "privacyView.message").visible)
        verify(findChild(host.page, "privacyView.skipped").visible)

        host = makePage("groups", "blocked")
        compare(host.page.presenter.previewState, "blocked")
        compare(host.page.presenter.blockedHeading, "无法读取 Safari 数据，请检查这些文件的访问权限")
    }
}
