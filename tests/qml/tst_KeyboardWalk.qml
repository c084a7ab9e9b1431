import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// Three tasks done with the keyboard alone: a junk clean from the results list, a Trash
// deletion, and the uninstall of a command-line package. Tab moves between stops, the arrows
// inside a list, Space ticks or presses, Return answers the confirmation.
KeysTestCase {
    id: testCase
    name: "KeyboardWalk"
    when: windowShown
    width: 1080
    height: 700

    Component {
        id: shellComponent
        Item {
            width: testCase.width
            height: testCase.height
            property alias preview: preview
            property alias rootView: rootView
            ShellPreview {
                id: preview
                content: "junk"
            }
            RootView {
                id: rootView
                anchors.fill: parent
                shell: preview.shell
            }
        }
    }

    Component {
        id: trashComponent
        Item {
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            TrashPreview {
                id: preview
                state: "live"
            }
            TrashView {
                id: view
                anchors.fill: parent
                keptModel: preview.model
            }
        }
    }

    Component {
        id: packagesComponent
        Item {
            width: testCase.width
            height: testCase.height
            property alias page: page
            property alias packages: packages
            ShellPreview {
                id: preview
                content: "junk"
            }
            CLIPackagesPreview {
                id: packages
                fixture: "packages"
            }
            UninstallerPreview {
                id: uninstaller
                packages: packages.model
            }
            UninstallerView {
                id: page
                anchors.fill: parent
                cleanController: preview.shell.cleanController
                pageModel: uninstaller.models
                scansOnAppear: false
                Component.onCompleted: presenter.mode = "commandLine"
            }
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
    }

    function focused() {
        return testCase.Window.activeFocusItem
    }

    // Presses Tab until the focus is on an item named `name` or inside it (a list hands its
    // focus to its current row).
    function tabTo(name) {
        for (let i = 0; i < 80; ++i) {
            pressOn(focused() || testCase.Window.window, Qt.Key_Tab)
            for (let item = focused(); item; item = item.parent) {
                if (item.objectName === name)
                    return item
            }
        }
        fail("Tab never reached " + name)
    }

    function ringShown(item) {
        const rings = []
        const walk = node => {
            if (node.isFocusRing === true && node.control === item && node.visible)
                rings.push(node)
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(testCase.Window.window.contentItem)
        return rings.length > 0
    }

    function test_cleanWithKeys_data() {
        return [
            { tag: "classic alert", skin: "classic" },
            { tag: "console dialog", skin: "steam" },
        ]
    }

    function test_cleanWithKeys(data) {
        testCase.Window.window.Skin.skin = data.skin
        const host = createTemporaryObject(shellComponent, testCase.Window.window.contentItem)
        verify(host.preview.scanNow())
        host.rootView.navigator.selection = "clean"
        tryVerify(() => host.rootView.page.item && host.rootView.page.item.objectName === "resultsView")
        const page = host.rootView.page.item
        tryVerify(() => page.presenter.rows.count > 2)

        const list = tabTo("resultsList.list")
        verify(ringShown(list), "the list's current row shows the ring")
        // Down to the first item that may be ticked and is not yet, then Space ticks it.
        for (let i = 0; i < 40; ++i) {
            const row = list.currentItem
            if (row.rowKind === 2 && !row.reviewOnly && !row.selected)
                break
            pressOn(list, Qt.Key_Down)
        }
        const row = list.currentItem
        compare(row.rowKind, 2)
        verify(!row.selected)
        const itemId = row.itemId
        pressOn(list, Qt.Key_Space)
        tryVerify(() => list.currentItem.selected, 2000, "Space ticks the item")
        pressOn(list, Qt.Key_Return)
        tryCompare(page.presenter, "focusedItemID", itemId)

        const clean = tabTo("resultsActionBar.clean")
        verify(clean.enabled)
        verify(ringShown(clean))
        pressOn(clean, Qt.Key_Space)
        tryVerify(() => page.presenter.hasPendingPlan)
        tryVerify(() => page.presenter.pendingPlanAllowsItems)
        // The confirmation opens on its default button; Return presses it.
        const confirm = findChild(page, data.skin === "classic" ? "resultsView.cleanAlert.confirm" : "confirmConfirm")
        pressOn(confirm, Qt.Key_Return)
        tryVerify(() => host.preview.shell.cleanController.hasLastOperation, 20000)
        tryVerify(() => !page.presenter.isCleaning, 20000)
        // The keys go on to 撤销, the control wanted next.
        const undo = findChild(page, "cleanResultBanner.undo")
        tryVerify(() => undo.activeFocus, 5000, "撤销 has the focus after the clean: " + focused())
        verify(ringShown(undo))
    }

    function test_trashDeletionWithKeys() {
        const holder = createTemporaryObject(trashComponent, testCase.Window.window.contentItem)
        const model = holder.preview.model
        tryCompare(model, "hasScanned", true, 20000)
        tryCompare(model, "isScanning", false, 20000)
        compare(model.itemCount, 5)

        // The list is one Tab stop: the arrows pick the entry, Space ticks it.
        const list = tabTo("trashView.list")
        verify(ringShown(list))
        compare(list.currentIndex, 0)
        pressOn(list, Qt.Key_Down)
        compare(list.currentIndex, 1)
        pressOn(list, Qt.Key_Space)
        pressOn(list, Qt.Key_Up)
        pressOn(list, Qt.Key_Space)
        compare(model.selectedCount, 2)
        pressOn(list, Qt.Key_Space)
        compare(model.selectedCount, 1)
        verify(list.activeFocus, "ticking keeps the focus on the list")

        const remove = tabTo("trashView.deleteSelection")
        verify(ringShown(remove))
        pressOn(remove, Qt.Key_Space)
        const alert = holder.view.confirmAlert
        tryCompare(alert, "opened", true)
        tryVerify(() => alert.cancelButton.activeFocus, 2000, "a deletion opens on 取消")
        pressOn(alert.cancelButton, Qt.Key_Tab)
        tryVerify(() => alert.confirmButton.activeFocus)
        verify(ringShown(alert.confirmButton))
        pressOn(alert.confirmButton, Qt.Key_Return)
        tryCompare(alert, "opened", false)
        tryCompare(model, "itemCount", 4, 20000)
        compare(holder.preview.entryCount(), 4)
        // The deletion disabled its own button: the list has the keyboard again.
        tryVerify(() => list.activeFocus, 5000, "the list has the focus after the deletion: " + focused())
        verify(ringShown(list))
    }

    function test_packageUninstallWithKeys() {
        const host = createTemporaryObject(packagesComponent, testCase.Window.window.contentItem)
        waitForRendering(host.page)
        const presenter = host.page.packagePresenter

        const list = tabTo("cliPackageList.rows")
        verify(ringShown(list))
        let target = ""
        for (let i = 0; i < list.count; ++i) {
            if (list.currentItem.name === "black") {
                target = "black"
                break
            }
            pressOn(list, Qt.Key_Down)
        }
        compare(target, "black")
        pressOn(list, Qt.Key_Return)
        tryCompare(presenter.detail, "name", "black")

        pressOn(tabTo("cliPackageDetail.uninstall"), Qt.Key_Space)
        tryVerify(() => presenter.confirming)
        verify(presenter.confirmationMessage.indexOf("pipx uninstall black") >= 0)
        // Under classic the question is the desktop alert, as the app's is: it opens on Cancel,
        // and Tab reaches the destructive button.
        const alert = findChild(host.page, "uninstallerView.packageAlert")
        verify(alert.presented)
        tryCompare(alert, "opened", true)
        pressOn(alert.cancelButton, Qt.Key_Tab)
        verify(alert.confirmButton.activeFocus)
        pressOn(alert.confirmButton, Qt.Key_Space)
        tryCompare(host.packages, "uninstallCount", 1, 20000)
    }
}
