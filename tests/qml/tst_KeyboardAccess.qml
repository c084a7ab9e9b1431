import QtQuick
import QtQuick.Controls
import QtTest
import Corvane
import CorvaneTestKit

// Every page of the main window, after a scan, in the classic skin and a console skin: each
// click target carries an accessible role and name, each named control a name, and each item
// that Tab reaches draws the skin's focus ring (a list's ring sits on its current row).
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


    // Pages with their lists filled, which the shell's fixture leaves empty.
    Component {
        id: mailPage
        Item {
            anchors.fill: parent
            MailAttachmentsPreview { id: mail; state: "list" }
            MailAttachmentsView { anchors.fill: parent; pageModel: mail.model; cleanController: null; scansOnAppear: false }
        }
    }
    Component {
        id: aiToolsPage
        Item {
            anchors.fill: parent
            AIToolsPreview { id: ai; state: "results" }
            AIToolsView { anchors.fill: parent; keptModel: ai.model; cleanController: null }
        }
    }
    Component {
        id: uninstallerPage
        Item {
            anchors.fill: parent
            UninstallerPreview { id: apps; state: "list" }
            UninstallerView {
                anchors.fill: parent
                cleanController: preview.shell.cleanController
                pageModel: apps.models
                scansOnAppear: false
                Component.onCompleted: presenter.mode = "apps"
            }
        }
    }
    Component {
        id: snapshotsPage
        Item {
            anchors.fill: parent
            TimeMachinePreview { id: snapshots; state: "loaded" }
            TimeMachineSnapshotView { anchors.fill: parent; keptModel: snapshots.model; loadsOnAppear: false }
        }
    }
    Component {
        id: spotlightPage
        Item {
            anchors.fill: parent
            SpotlightPreview { id: spotlight; state: "ready" }
            SpotlightCleanupView { anchors.fill: parent; keptModel: spotlight.model; cleanController: null; loadsOnAppear: false }
        }
    }
    Component {
        id: privacyPage
        Item {
            anchors.fill: parent
            PrivacyPreview { id: privacy; state: "groups" }
            PrivacyView { anchors.fill: parent; pageModel: privacy.models; cleanController: null; scansOnAppear: false }
        }
    }
    Component {
        id: historyPage
        Item {
            anchors.fill: parent
            HistorySample {
                cleanController: preview.shell.cleanController
                home: preview.home
                trashFolder: preview.trashFolder
                Component.onCompleted: fill()
            }
            HistoryView {
                anchors.fill: parent
                historyModel: preview.shell.historyModel
                cleanController: preview.shell.cleanController
            }
        }
    }
    Component {
        id: backupsPage
        Item {
            anchors.fill: parent
            IPhoneBackupPreview { id: backups; state: "backups" }
            IPhoneBackupView { anchors.fill: parent; keptModel: backups.model; cleanController: null; scansOnAppear: false }
        }
    }
    Component {
        id: extensionsPage
        Item {
            anchors.fill: parent
            ExtensionsPreview { id: extensions; state: "list" }
            ExtensionsView { anchors.fill: parent; pageModel: extensions.model; scansOnAppear: false }
        }
    }
    Component {
        id: updatesPage
        Item {
            anchors.fill: parent
            UpdatesPreview { id: updates; state: "found" }
            UpdatesView { anchors.fill: parent; pageModel: updates.model }
        }
    }

    Component {
        id: packagesPage
        Item {
            anchors.fill: parent
            CLIPackagesPreview { id: packages; fixture: "packages" }
            UninstallerPreview { id: packageApps; packages: packages.model }
            UninstallerView {
                anchors.fill: parent
                cleanController: preview.shell.cleanController
                pageModel: packageApps.models
                scansOnAppear: false
                Component.onCompleted: presenter.mode = "commandLine"
            }
        }
    }

    TestCase {
        name: "KeyboardAccess"
        when: windowShown

        function isMouseArea(object) {
            return object instanceof MouseArea
        }

        function isTapHandler(object) {
            return object instanceof TapHandler
        }

        function isButton(object) {
            return object instanceof AbstractButton
        }

        function shown(item) {
            for (let p = item; p; p = p.parent) {
                if (!p.visible || p.opacity === 0)
                    return false
            }
            return true
        }

        function named(item) {
            if (!item)
                return false
            const accessible = item.Accessible
            return accessible.role !== Accessible.NoRole && accessible.name.length > 0
        }

        function describe(item) {
            const names = []
            for (let p = item; p && names.length < 4; p = p.parent)
                names.push(p.objectName.length > 0 ? p.objectName : String(p).replace(/\(.*$/, ""))
            return names.join(" < ")
        }

        // Walks the visible tree under `item` (its children and other held objects).
        // A ring is hidden until its control holds the focus, so it is collected before the
        // visibility check.
        function walk(item, found) {
            if (item.isFocusRing === true)
                found.rings.push(item)
            if (!item.visible || item.opacity === 0)
                return
            if (item.activeFocusOnTab && item.enabled)
                found.focusable.push(item)
            if (isMouseArea(item) && item.enabled)
                found.targets.push(item)
            if (isButton(item) && item.enabled)
                found.buttons.push(item)
            for (let i = 0; i < item.data.length; ++i) {
                const child = item.data[i]
                if (isTapHandler(child) && child.enabled)
                    found.targets.push(child.parent)
            }
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i], found)
        }

        property int seenTargets: 0
        property int seenStops: 0

        function audit(scope, top) {
            const found = { rings: [], focusable: [], targets: [], buttons: [] }
            walk(top, found)
            seenTargets += found.targets.length
            seenStops += found.focusable.length
            const problems = []
            for (const target of found.targets) {
                if (target.Accessible.ignored)
                    continue
                if (!named(target) && !named(target.parent))
                    problems.push(scope + ": click target without role and name: " + describe(target))
            }
            for (const button of found.buttons) {
                if (button.Accessible.ignored)
                    continue
                if (button.Accessible.name.length === 0 && String(button.text || "").length === 0)
                    problems.push(scope + ": control without a name: " + describe(button))
            }
            for (const item of found.focusable) {
                if (!found.rings.some(ring => ring.control === item))
                    problems.push(scope + ": focusable without a focus ring: " + describe(item))
            }
            return problems
        }

        function test_everyPageNamesItsTargetsAndRingsItsStops() {
            verify(preview.scanNow())
            const sections = []
            for (let i = 0; i < rootView.sidebar.list.count; ++i)
                sections.push(rootView.sidebar.model.sectionAt(i))
            verify(sections.length > 10, sections.join(","))
            const problems = []
            for (const skin of ["classic", "cyberpunk"]) {
                root.Window.window.Skin.skin = skin
                for (const section of sections) {
                    rootView.navigator.selection = section
                    tryVerify(() => rootView.page.item !== null, 5000, section)
                    wait(0)
                    problems.push(...audit(skin + " " + section, rootView))
                }
            }
            root.Window.window.Skin.skin = "classic"
            verify(seenTargets > 0 && seenStops > 0, "the walk sees click targets and Tab stops")
            compare(problems.length, 0, "\n" + [...new Set(problems)].join("\n"))
        }

        // A row of chips is one Tab stop: Tab enters at the chosen chip and leaves the row at
        // the next press; Home, End and the arrows reach every chip, the ring on the one that
        // holds the focus; Space chooses it.
        function test_chipRowIsOneTabStop_data() {
            return [
                { tag: "results risks", section: "clean", row: "resultsHeader.riskChips", chip: "resultsRiskChip.",
                  chosen: chip => chip.active, toggles: true },
                { tag: "AI tools", page: aiToolsPage, row: "aiToolsView.filterChips", chip: "aiToolsView.chip.",
                  chosen: chip => chip.selected },
                { tag: "package sources", page: packagesPage, row: "commandLineUninstallerView.sourceChips",
                  chip: "commandLineUninstallerView.source.", chosen: chip => chip.selected },
                { tag: "device backups", page: backupsPage, row: "iphoneBackupView.filters", chip: "iphoneBackupView.filter.",
                  chosen: chip => chip.chosen },
            ]
        }

        function focusedChip(data) {
            const item = root.Window.activeFocusItem
            return item && item.objectName.startsWith(data.chip) ? item : null
        }

        function inside(item, row) {
            for (let p = item; p; p = p.parent) {
                if (p === row)
                    return true
            }
            return false
        }

        function ringOn(chip, row) {
            for (let i = 0; i < chip.children.length; ++i) {
                const ring = chip.children[i]
                if (ring.isFocusRing === true && ring.control === row && ring.visible)
                    return true
            }
            return false
        }

        function test_chipRowIsOneTabStop(data) {
            let page = rootView
            if (data.page) {
                rootView.visible = false
                page = createTemporaryObject(data.page, root)
                waitForRendering(page)
            } else {
                verify(preview.scanNow())
                rootView.navigator.selection = data.section
                tryVerify(() => rootView.page.item !== null && rootView.page.shownSection === data.section, 5000)
                waitForRendering(rootView)
            }
            const row = findChild(page, data.row)
            verify(row, data.row)
            verify(row.count >= 2, "at least two chips")

            // Tab from the stop before the row enters it at its chosen chip, the next Tab leaves it.
            const before = row.nextItemInFocusChain(false)
            before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            let chip = focusedChip(data)
            verify(chip, "Tab enters the row at a chip")
            verify(inside(chip, row))
            verify(ringOn(chip, row), "the ring sits on the focused chip")
            if (!data.toggles)
                verify(data.chosen(chip), "Tab enters at the chosen chip")
            keyClick(Qt.Key_Tab)
            verify(!inside(root.Window.activeFocusItem, row), "one Tab leaves the row")
            keyClick(Qt.Key_Backtab)
            verify(inside(root.Window.activeFocusItem, row), "Shift+Tab comes back")

            keyClick(Qt.Key_Home)
            const seen = [focusedChip(data).objectName]
            for (let i = 1; i < row.count; ++i) {
                keyClick(Qt.Key_Right)
                chip = focusedChip(data)
                verify(chip && ringOn(chip, row), "Right " + i)
                seen.push(chip.objectName)
            }
            compare(new Set(seen).size, row.count, seen.join(","))
            keyClick(Qt.Key_Right)
            compare(focusedChip(data).objectName, seen[seen.length - 1], "Right stops at the last chip")
            keyClick(Qt.Key_Home)
            compare(focusedChip(data).objectName, seen[0])
            keyClick(Qt.Key_End)
            compare(focusedChip(data).objectName, seen[seen.length - 1])
            keyClick(Qt.Key_Left)
            compare(focusedChip(data).objectName, seen[seen.length - 2])

            // Space on a chip not chosen yet (any chip where Space toggles).
            keyClick(Qt.Key_Home)
            chip = focusedChip(data)
            while (!data.toggles && data.chosen(chip)) {
                keyClick(Qt.Key_Right)
                chip = focusedChip(data)
            }
            const wasChosen = data.chosen(chip)
            keyClick(Qt.Key_Space)
            tryVerify(() => data.chosen(chip) === !wasChosen, 2000, "Space chooses (or toggles) the focused chip")
            compare(focusedChip(data), chip, "the focus stays on the chip")
        }

        function cleanup() {
            rootView.visible = true
        }

        function test_filledPagesNameTheirTargetsAndRingTheirStops() {
            const pages = { mail: mailPage, aiTools: aiToolsPage, uninstaller: uninstallerPage,
                            snapshots: snapshotsPage, spotlight: spotlightPage, privacy: privacyPage,
                            history: historyPage, backups: backupsPage, extensions: extensionsPage,
                            updates: updatesPage }
            const problems = []
            rootView.visible = false
            for (const skin of ["classic", "cyberpunk"]) {
                root.Window.window.Skin.skin = skin
                for (const name in pages) {
                    const page = createTemporaryObject(pages[name], root)
                    verify(page, name)
                    waitForRendering(page)
                    wait(50)
                    problems.push(...audit(skin + " " + name, page))
                    page.destroy()
                }
            }
            root.Window.window.Skin.skin = "classic"
            rootView.visible = true
            compare(problems.length, 0, "\n" + [...new Set(problems)].join("\n"))
        }
    }
}
