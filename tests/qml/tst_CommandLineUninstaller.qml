import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The uninstaller page's command-line mode over fixture packages: a click in the list pane shows the
// package in the detail pane, a source chip narrows the list and moves the selection, and the
// uninstall asks first, then removes the package and records it in the history.
TestCase {
    id: testCase
    name: "CommandLineUninstaller"
    when: windowShown
    width: 1080
    height: 700

    Component {
        id: pageComponent
        Item {
            id: host
            width: testCase.width
            height: testCase.height
            property alias page: page
            property alias packages: packages
            property alias preview: preview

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

    function makePage() {
        const host = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        verify(host)
        waitForRendering(host.page)
        return host
    }

    function row(host, name) {
        const list = findChild(host.page, "cliPackageList.rows")
        verify(list)
        for (let i = 0; i < list.count; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            const item = list.itemAtIndex(i)
            if (item && item.name === name)
                return item
        }
        return null
    }

    function text(host, objectName) {
        const item = findChild(host.page, objectName)
        verify(item, objectName)
        return item.text
    }

    function test_listSelectsAndDetailFollows() {
        const host = makePage()
        compare(text(host, "cliPackageDescription.name"), "openssl@3")
        const ripgrep = row(host, "ripgrep")
        verify(ripgrep)
        mouseClick(ripgrep)
        tryCompare(host.page.packagePresenter.detail, "name", "ripgrep")
        compare(text(host, "cliPackageDescription.command"), "cargo uninstall ripgrep")
        compare(text(host, "cliPackageDescription.location"), "/home/ada/.cargo/bin/rg")
        verify(!findChild(host.page, "cliPackageDescription.impact").visible)
        verify(row(host, "ripgrep").selected)
        verify(!row(host, "wget").selected)

        // A formula shows who depends on it.
        mouseClick(row(host, "openssl@3"))
        tryVerify(() => findChild(host.page, "cliPackageDescription.impact").visible)
        verify(text(host, "cliPackageDescription.impactLabel").indexOf("2") >= 0)
    }

    // The home-page arrow sits 4 points after the host name, however wide the pane.
    function test_homepageArrowFollowsTheHostName() {
        const host = makePage()
        const link = findChild(host.page, "cliPackageDescription.homepage")
        tryVerify(() => link.visible)
        const name = findChild(link, "cliPackageDescription.homepageText")
        const arrow = findChild(link, "cliPackageDescription.homepageArrow")
        compare(name.text, "openssl.org")
        const gap = arrow.x - (name.x + Math.min(name.width, name.contentWidth))
        verify(gap >= 3 && gap <= 5, "gap " + gap)
    }

    function test_sourceChipNarrowsTheList() {
        const host = makePage()
        mouseClick(findChild(host.page, "commandLineUninstallerView.source.npm"))
        compare(host.page.packagePresenter.rows.rowCount(), 2)
        compare(host.page.packagePresenter.detail.name, "@vue/cli")
        mouseClick(findChild(host.page, "commandLineUninstallerView.source.all"))
        compare(host.page.packagePresenter.rows.rowCount(), 11)
        compare(host.page.packagePresenter.detail.name, "@vue/cli")

        // A search that matches nothing: the note, and the placeholder on the right.
        host.page.packagePresenter.model.query = "no-such-package"
        mouseClick(findChild(host.page, "commandLineUninstallerView.source.Cargo"))
        verify(findChild(host.page, "cliPackageList.noMatch").visible)
        verify(findChild(host.page, "cliPackageDetail.placeholder").visible)
    }

    // The uninstall button is the uninstaller page's red action button: while the model works
    // the spinner leads, then the package symbol and the one-line title, 7 points apart.
    function test_uninstallButtonLabel() {
        const host = makePage()
        mouseClick(row(host, "black"))
        const button = findChild(host.page, "cliPackageDetail.uninstall")
        verify(button)
        const spinner = findChild(button, "uninstallerActionButton.leadingBusy")
        const symbol = findChild(button, "uninstallerActionButton.symbol")
        const title = findChild(button, "uninstallerActionButton.title")
        verify(spinner && symbol && title)
        compare(symbol.name, "shippingbox")
        compare(title.text, Texts.t("卸载命令行软件"))
        compare(title.lineCount, 1)
        verify(!spinner.visible)
        verify(button.implicitHeight >= 38)

        button.busy = true
        tryVerify(() => spinner.visible)
        verify(!findChild(button, "uninstallerActionButton.busy").visible)
        tryCompare(symbol, "x", spinner.x + spinner.width + 7)
        compare(title.x - (symbol.x + symbol.width), 7)
    }

    function test_uninstallAsksThenRecords() {
        const host = makePage()
        mouseClick(row(host, "black"))
        tryCompare(host.page.packagePresenter.detail, "name", "black")
        const shell = host.preview.shell
        const before = shell.cleanController.hasLastOperation
        mouseClick(findChild(host.page, "cliPackageDetail.uninstall"))
        verify(host.page.packagePresenter.confirming)
        verify(host.page.packagePresenter.confirmationMessage.indexOf("pipx uninstall black") >= 0)
        host.page.packagePresenter.confirmUninstall()
        tryCompare(host.packages, "uninstallCount", 1)
        tryVerify(() => !host.page.packagePresenter.model.isScanning && !host.page.packagePresenter.model.isWorking)
        verify(shell.cleanController.hasLastOperation)
        verify(findChild(host.page, "uninstallerView.status").visible)
        verify(!row(host, "black"))
        compare(host.page.packagePresenter.rows.rowCount(), 10)
    }
}
