import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The main window's clean section builds the results page with the shell's shared models.
Item {
    id: root
    width: 1080
    height: 700

    ShellPreview {
        id: preview
        content: "junk"
    }

    RootView {
        id: rootView
        anchors.fill: parent
        shell: preview.shell
    }

    TestCase {
        name: "ResultsRoute"
        when: windowShown

        function test_cleanSectionShowsTheResultsPage() {
            rootView.navigator.selection = "clean"
            tryVerify(() => rootView.page.item && rootView.page.item.objectName === "resultsView")
            const page = rootView.page.item
            compare(page.scanController, preview.shell.scanController)
            compare(page.cleanController, preview.shell.cleanController)
            compare(page.resultsState, preview.shell.resultsState)
            compare(page.settings, preview.shell.settings)
            verify(preview.scanNow())
            tryVerify(() => page.presenter.rows.count > 0)
            // The search text and the chosen category are the shell's results state: they outlive the page.
            page.presenter.query = "com"
            page.presenter.chooseCategory("cache")
            rootView.navigator.selection = "overview"
            rootView.navigator.selection = "clean"
            tryVerify(() => rootView.page.item && rootView.page.item.objectName === "resultsView")
            const again = rootView.page.item
            verify(again !== page)
            compare(again.presenter.query, "com")
            compare(again.presenter.resultCategory, "cache")
            compare(findChild(again, "resultsList.search").text, "com")
        }
    }
}
