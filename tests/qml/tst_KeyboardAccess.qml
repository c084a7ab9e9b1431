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
            MailAttachmentsView { anchors.fill: parent; pageModel: mail.model; cleanController: preview.shell.cleanController; scansOnAppear: false }
        }
    }
    Component {
        id: aiToolsPage
        Item {
            anchors.fill: parent
            AIToolsPreview { id: ai; state: "results" }
            AIToolsView { anchors.fill: parent; keptModel: ai.model; cleanController: preview.shell.cleanController }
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
            SpotlightCleanupView { anchors.fill: parent; keptModel: spotlight.model; cleanController: preview.shell.cleanController; loadsOnAppear: false }
        }
    }
    Component {
        id: privacyPage
        Item {
            anchors.fill: parent
            PrivacyPreview { id: privacy; state: "groups" }
            PrivacyView { anchors.fill: parent; pageModel: privacy.models; cleanController: preview.shell.cleanController; scansOnAppear: false }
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
    // The history page on a shell of its own, so that the history holds the sample once.
    Component {
        id: ownHistoryPage
        Item {
            anchors.fill: parent
            property alias shell: historyShell.shell
            property alias sample: historySample
            ShellPreview { id: historyShell; content: "junk" }
            HistorySample {
                id: historySample
                cleanController: historyShell.shell.cleanController
                home: historyShell.home
                trashFolder: historyShell.trashFolder
            }
            HistoryView {
                anchors.fill: parent
                historyModel: historyShell.shell.historyModel
                cleanController: historyShell.shell.cleanController
            }
        }
    }
    Component {
        id: backupsPage
        Item {
            anchors.fill: parent
            IPhoneBackupPreview { id: backups; state: "backups" }
            IPhoneBackupView { anchors.fill: parent; keptModel: backups.model; cleanController: preview.shell.cleanController; scansOnAppear: false }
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


    Component {
        id: failedSpotlightPage
        Item {
            anchors.fill: parent
            SpotlightPreview { id: failedSpotlight; state: "failed" }
            SpotlightCleanupView { anchors.fill: parent; keptModel: failedSpotlight.model; cleanController: preview.shell.cleanController; loadsOnAppear: false }
        }
    }
    Component {
        id: failedSnapshotsPage
        Item {
            anchors.fill: parent
            TimeMachinePreview { id: failedSnapshots; state: "failed" }
            TimeMachineSnapshotView { anchors.fill: parent; keptModel: failedSnapshots.model; loadsOnAppear: false }
        }
    }
    Component {
        id: settingsForm
        Item {
            width: 560
            height: 640
            ShellPreview { id: settingsShell; content: "junk" }
            SettingsView {
                anchors.fill: parent
                settings: settingsShell.shell.settings
                scanController: settingsShell.shell.scanController
                accessActions: true
            }
        }
    }
    Component {
        id: duplicatesPage
        Item {
            anchors.fill: parent
            property alias preview: duplicatesShell
            property alias view: duplicatesView
            ShellPreview { id: duplicatesShell; content: "duplicates" }
            DuplicateFilesView {
                id: duplicatesView
                anchors.fill: parent
                settings: duplicatesShell.shell.settings
                duplicateFiles: duplicatesShell.shell.duplicateFiles
            }
        }
    }

    KeysTestCase {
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
            pressOn(before, Qt.Key_Tab)
            let chip = focusedChip(data)
            verify(chip, "Tab enters the row at a chip")
            verify(inside(chip, row))
            verify(ringOn(chip, row), "the ring sits on the focused chip")
            if (!data.toggles)
                verify(data.chosen(chip), "Tab enters at the chosen chip")
            pressOn(chip, Qt.Key_Tab)
            verify(!inside(root.Window.activeFocusItem, row), "one Tab leaves the row")
            pressOn(root.Window.activeFocusItem, Qt.Key_Backtab)
            verify(inside(root.Window.activeFocusItem, row), "Shift+Tab comes back")

            pressOn(focusedChip(data), Qt.Key_Home)
            const seen = [focusedChip(data).objectName]
            for (let i = 1; i < row.count; ++i) {
                pressOn(focusedChip(data), Qt.Key_Right)
                chip = focusedChip(data)
                verify(chip && ringOn(chip, row), "Right " + i)
                seen.push(chip.objectName)
            }
            compare(new Set(seen).size, row.count, seen.join(","))
            pressOn(focusedChip(data), Qt.Key_Right)
            compare(focusedChip(data).objectName, seen[seen.length - 1], "Right stops at the last chip")
            pressOn(focusedChip(data), Qt.Key_Home)
            compare(focusedChip(data).objectName, seen[0])
            pressOn(focusedChip(data), Qt.Key_End)
            compare(focusedChip(data).objectName, seen[seen.length - 1])
            pressOn(focusedChip(data), Qt.Key_Left)
            compare(focusedChip(data).objectName, seen[seen.length - 2])

            // Space on a chip not chosen yet (any chip where Space toggles).
            pressOn(focusedChip(data), Qt.Key_Home)
            chip = focusedChip(data)
            while (!data.toggles && data.chosen(chip)) {
                pressOn(chip, Qt.Key_Right)
                chip = focusedChip(data)
            }
            const wasChosen = data.chosen(chip)
            pressOn(chip, Qt.Key_Space)
            tryVerify(() => data.chosen(chip) === !wasChosen, 2000, "Space chooses (or toggles) the focused chip")
            compare(focusedChip(data), chip, "the focus stays on the chip")
        }

        function cleanup() {
            rootView.visible = true
        }

        // Whether the whole item lies inside every clipping ancestor and the window.
        function onScreen(item) {
            const box = item.mapToItem(null, 0, 0, item.width, item.height)
            const window = root.Window.window
            if (box.x < -0.5 || box.y < -0.5 || box.x + box.width > window.width + 0.5 || box.y + box.height > window.height + 0.5)
                return false
            for (let p = item.parent; p; p = p.parent) {
                if (!p.clip)
                    continue
                const shown = p.mapToItem(null, 0, 0, p.width, p.height)
                if (box.y < shown.y - 0.5 || box.y + box.height > shown.y + shown.height + 0.5)
                    return false
            }
            return true
        }

        function focusedWithin(item) {
            for (let p = root.Window.activeFocusItem; p; p = p.parent) {
                if (p === item)
                    return true
            }
            return false
        }

        // Tab through a whole form or page: the focused control is always on screen, wholly.
        function tabWalkStaysOnScreen(scope, start, within, limit) {
            start.forceActiveFocus(Qt.TabFocusReason)
            const seen = new Set()
            const problems = []
            for (let i = 0; i < limit; ++i) {
                pressOn(root.Window.activeFocusItem || start, Qt.Key_Tab)
                const item = root.Window.activeFocusItem
                if (!item || !focusedWithin(within) || seen.has(item))
                    break
                seen.add(item)
                // In view in the same turn as the focus: not after a later frame, or a busy
                // machine shows the ring off screen.
                if (!onScreen(item))
                    problems.push(scope + ": Tab " + i + " focuses " + describe(item) + " out of view")
            }
            verify(seen.size > 3, scope + " has Tab stops")
            return problems
        }

        function test_focusStaysOnScreen() {
            rootView.visible = false
            const problems = []

            const form = createTemporaryObject(settingsForm, root)
            waitForRendering(form)
            const settingsView = findChild(form, "settingsView")
            problems.push(...tabWalkStaysOnScreen("settings", settingsView, settingsView, 80))
            form.destroy()

            const dup = createTemporaryObject(duplicatesPage, root)
            waitForRendering(dup)
            mouseClick(findChild(dup.view, "duplicateFilesView.startScan"))
            tryCompare(dup.preview.shell.duplicateFiles, "phase", DuplicateFilesModel.Finished, 20000)
            tryCompare(dup.view.presenter, "resultArea", "groupList")
            verify(dup.preview.shell.duplicateFiles.protectedCount > 0)
            waitForRendering(dup.view)
            problems.push(...tabWalkStaysOnScreen("duplicates", dup.view, dup.view, 80))
            dup.destroy()

            // The sidebar at the window's smallest size: the current row, far down, comes into
            // view when Tab or Shift+Tab reaches the list.
            rootView.visible = true
            const list = rootView.sidebar.list
            const last = rootView.sidebar.model.sectionAt(list.count - 1)
            rootView.navigator.selection = last
            tryVerify(() => rootView.page.item !== null && rootView.page.shownSection === last, 5000)
            for (const key of [Qt.Key_Tab, Qt.Key_Backtab]) {
                list.positionViewAtBeginning()
                const from = list.nextItemInFocusChain(key === Qt.Key_Backtab)
                from.forceActiveFocus(Qt.TabFocusReason)
                pressOn(from, key)
                verify(list.activeFocus, "the sidebar takes the focus")
                tryVerify(() => list.currentItem && onScreen(list.currentItem), 2000,
                          "the current sidebar row in view after " + (key === Qt.Key_Tab ? "Tab" : "Shift+Tab"))
            }
            compare(problems.length, 0, "\n" + problems.join("\n"))
        }

        // The index page's "…" menu takes the arrows, Return and Escape; the diagnostics sheets
        // of the index and snapshot pages hold the keys, open on "关闭", close with Escape and
        // are opaque.
        function test_menuAndSheetsByKeys() {
            rootView.visible = false
            const spotlight = createTemporaryObject(failedSpotlightPage, root)
            waitForRendering(spotlight)
            const index = findChild(spotlight, "spotlightView")
            const more = findChild(spotlight, "spotlightView.moreActions")
            const menu = findChild(spotlight, "spotlightView.moreMenu")
            const diagnostics = findChild(spotlight, "spotlightView.showDiagnostics")
            verify(more && menu && diagnostics)
            more.forceActiveFocus(Qt.TabFocusReason)
            pressOn(more, Qt.Key_Space)
            tryCompare(menu, "opened", true)
            tryVerify(() => focusedWithin(menu.contentItem), 2000, "the menu takes the focus")
            pressOn(menu, Qt.Key_Escape)
            tryCompare(menu, "visible", false)
            verify(more.activeFocus, "Escape gives the focus back to …")
            pressOn(more, Qt.Key_Down)
            tryCompare(menu, "opened", true)
            pressOn(menu, Qt.Key_Down)
            tryVerify(() => diagnostics.activeFocus, 2000, "Down reaches 读取诊断")
            pressOn(diagnostics, Qt.Key_Return)
            const sheets = [{ sheet: index.diagnosticsSheet, close: "spotlightView.closeDiagnostics", owner: spotlight }]

            const snapshots = createTemporaryObject(failedSnapshotsPage, root)
            waitForRendering(snapshots)
            const snapshotView = findChild(snapshots, "timeMachineView")
            sheets.push({ sheet: snapshotView.diagnosticsSheet, close: "timeMachineView.closeDiagnostics", owner: snapshots,
                          opener: findChild(snapshots, "timeMachineView.showDiagnostics") })

            for (const one of sheets) {
                if (one.opener) {
                    one.opener.forceActiveFocus(Qt.TabFocusReason)
                    pressOn(one.opener, Qt.Key_Space)
                }
                tryCompare(one.sheet, "opened", true)
                const close = findChild(one.sheet.contentItem, one.close)
                tryVerify(() => close.activeFocus, 2000, one.close + " takes the focus")
                verify(one.sheet.background && one.sheet.background.color.a === 1, "the sheet is opaque")
                for (let i = 0; i < 4; ++i) {
                    pressOn(one.sheet, Qt.Key_Tab)
                    verify(focusedWithin(one.sheet.contentItem), "Tab stays in the sheet")
                }
                pressOn(one.sheet, Qt.Key_Escape)
                tryCompare(one.sheet, "visible", false)
                verify(!focusedWithin(one.sheet.contentItem))
            }
        }

        SignalSpy {
            id: pickerChosen
            signalName: "chosen"
        }

        // The duplicates page's folder picker: Return presses the focused 添加, and the rings
        // of the rows' buttons lie wholly inside the clipped list.
        function test_folderPickerByKeys() {
            rootView.visible = false
            const dup = createTemporaryObject(duplicatesPage, root)
            waitForRendering(dup)
            const picker = dup.view.folderPicker
            pickerChosen.target = picker
            pickerChosen.clear()
            for (const skin of ["classic", "cyberpunk"]) {
                root.Window.window.Skin.skin = skin
                picker.open()
                tryCompare(picker, "opened", true)
                picker.browser.folder = dup.preview.home
                const list = findChild(picker.contentItem, "duplicateFolderPicker.list")
                tryVerify(() => list.count > 0)
                waitForRendering(list)
                let rings = 0
                const walk = node => {
                    if (node.isFocusRing === true && node.control !== null && node.control.parent !== list.contentItem) {
                        const box = node.mapToItem(list, 0, 0, node.width, node.height)
                        verify(box.x >= 0 && box.x + box.width <= list.width + 0.5,
                               skin + ": a row button's ring is cut by the list: " + JSON.stringify(box))
                        ++rings
                    }
                    for (let i = 0; i < node.children.length; ++i)
                        walk(node.children[i])
                }
                walk(list.contentItem)
                verify(rings > 0, "the rows' buttons have rings")
                // The skin-coloured folder names stand out from the dialog's own ground.
                const luma = c => 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b
                const ground = picker.background.color
                const label = root.Window.window.Skin.palette.label
                verify(Math.abs(luma(ground) - luma(label)) > 0.4,
                       skin + ": folder names " + label + " on the ground " + ground)
                picker.close()
                tryCompare(picker, "visible", false)
            }
            root.Window.window.Skin.skin = "classic"

            // A row by keys: its ring inside the list, Space ticks it, Return opens it.
            picker.open()
            tryCompare(picker, "opened", true)
            picker.browser.folder = dup.preview.home
            const list = findChild(picker.contentItem, "duplicateFolderPicker.list")
            tryVerify(() => list.count > 0)
            let row = null
            for (let i = 0; i < list.count && row === null; ++i) {
                const item = list.itemAtIndex(i)
                if (item && item.isFolder)
                    row = item
            }
            verify(row, "a folder row")
            const path = row.path
            row.forceActiveFocus(Qt.TabFocusReason)
            pressOn(row, Qt.Key_Space)
            verify(picker.browser.chosen.indexOf(path) >= 0, "Space ticks the focused row")
            let rowRing = null
            for (let i = 0; i < row.children.length; ++i) {
                if (row.children[i].isFocusRing === true)
                    rowRing = row.children[i]
            }
            verify(rowRing && rowRing.visible, "the row shows its ring")
            const box = rowRing.mapToItem(list, 0, 0, rowRing.width, rowRing.height)
            verify(box.x >= 0 && box.x + box.width <= list.width + 0.5, "the row's ring is cut by the list: " + JSON.stringify(box))
            pressOn(row, Qt.Key_Return)
            tryCompare(picker.browser, "folder", path)
            verify(picker.visible, "Return on a row opens the folder, not the choice")
            picker.close()
            tryCompare(picker, "visible", false)

            picker.open()
            tryCompare(picker, "opened", true)
            const add = findChild(picker.footer, "duplicateFolderPicker.add")
            add.forceActiveFocus(Qt.TabFocusReason)
            pressOn(add, Qt.Key_Return)
            tryCompare(picker, "visible", false)
            compare(pickerChosen.count, 1, "Return on 添加 hands the folders over")
        }

        // The privacy page's traces are one Tab stop: the arrows move between the cards (each
        // scrolled into view with its ring), Space and Return tick the current card, so the
        // clean can be started without a pointer; a card that cannot be ticked stays as it is.
        function test_privacyTracesByKeys() {
            rootView.visible = false
            const page = createTemporaryObject(privacyPage, root)
            waitForRendering(page)
            const view = findChild(page, "privacyView")
            const presenter = view.presenter
            const list = findChild(page, "privacyView.traceList")
            verify(list, "the traces form one list")
            verify(list.count >= 4)

            const beforeList = list.nextItemInFocusChain(false)
            beforeList.forceActiveFocus(Qt.TabFocusReason)
            pressOn(beforeList, Qt.Key_Tab)
            verify(list.activeFocus, "Tab reaches the traces")
            verify(ringOn(list.currentCard, list), "the ring sits on the current card")
            pressOn(list, Qt.Key_Tab)
            verify(!list.activeFocus, "one Tab leaves the list")
            pressOn(root.Window.activeFocusItem, Qt.Key_Backtab)
            verify(list.activeFocus)

            pressOn(list, Qt.Key_Home)
            const seen = []
            for (let i = 0; i < list.count; ++i) {
                if (i > 0)
                    pressOn(list, Qt.Key_Down)
                compare(list.currentIndex, i)
                const card = list.currentCard
                tryVerify(() => onScreen(card), 2000, "card " + i + " scrolled into view")
                verify(ringOn(card, list), "ring on card " + i)
                seen.push(card.traceID)
            }
            pressOn(list, Qt.Key_Down)
            compare(list.currentIndex, list.count - 1, "Down stops at the last card")

            // The recent-files card (ticked in the sample) unticks with Space, ticks with Return.
            pressOn(list, Qt.Key_Home)
            while (list.currentCard.traceID !== "privacy.recent.items")
                pressOn(list, Qt.Key_Down)
            verify(list.currentCard.selected)
            pressOn(list, Qt.Key_Space)
            tryCompare(presenter, "cleanEnabled", false)
            pressOn(list, Qt.Key_Return)
            tryCompare(presenter, "cleanEnabled", true)
            verify(list.activeFocus, "ticking keeps the focus on the list")

            // A running application's card and a protected one do not tick.
            for (const id of ["privacy.browser.chrome", "privacy.cookies.safari"]) {
                pressOn(list, Qt.Key_Home)
                while (list.currentCard.traceID !== id)
                    pressOn(list, Qt.Key_Down)
                pressOn(list, Qt.Key_Space)
                wait(0)
                verify(!list.currentCard.selected, id)
            }

            pressOn(list, Qt.Key_Tab)
            const clean = findChild(page, "privacyView.clean")
            verify(clean.activeFocus, "Tab goes on to the clean button")
            pressOn(clean, Qt.Key_Space)
            tryCompare(presenter, "confirming", true)
            tryVerify(() => view.confirmAlert.opened)
            pressOn(view.confirmAlert, Qt.Key_Escape)
            tryCompare(presenter, "confirming", false)

            // Confirmed, the clean disables its button: the traces have the keyboard again.
            clean.forceActiveFocus(Qt.TabFocusReason)
            pressOn(clean, Qt.Key_Space)
            tryVerify(() => view.confirmAlert.opened)
            view.confirmAlert.confirmButton.forceActiveFocus(Qt.TabFocusReason)
            pressOn(view.confirmAlert.confirmButton, Qt.Key_Return)
            tryCompare(presenter, "cleanEnabled", false, 20000)
            tryVerify(() => list.activeFocus, 5000, "the traces have the focus after the clean: " + root.Window.activeFocusItem)
        }


        function tabUntil(target, limit) {
            for (let i = 0; i < limit; ++i) {
                pressOn(root.Window.activeFocusItem, Qt.Key_Tab)
                if (focusedWithin(target))
                    return true
            }
            return false
        }

        function shownRing(item, objectName) {
            const ring = findChild(item, objectName)
            return ring !== null && ring.visible
        }

        // The history page without a pointer: the search field, the operation list and the
        // record table (one Tab stop each, the ring on the current row and that row on
        // screen), the select-all control, the rows' buttons and 恢复所选.
        function test_historyByKeys() {
            rootView.visible = false
            const page = createTemporaryObject(ownHistoryPage, root)
            verify(page.sample.fill())
            tryVerify(() => !page.shell.cleanController.isCleaning && !page.shell.historyModel.isRefreshingHistory, 10000)
            const presenter = findChild(page, "historyView").presenter
            tryVerify(() => presenter.operations.count === 4 && presenter.records.count > 0, 10000)
            waitForRendering(page)
            const operations = findChild(page, "historyOperationList.view")
            const records = findChild(page, "historyDetail.records")
            const search = findChild(page, "historySearchBar.input")
            const selectAll = findChild(page, "historyDetail.selectAll")

            // The search field: typing filters, its clear button is the next stop and gives
            // the focus back to the field.
            const beforeSearch = search.nextItemInFocusChain(false)
            beforeSearch.forceActiveFocus(Qt.TabFocusReason)
            pressOn(beforeSearch, Qt.Key_Tab)
            verify(search.activeFocus, "Tab reaches the search field")
            verify(ringOn(search, search), "the ring on the search field")
            pressOn(search, "z")
            compare(presenter.query, "z")
            pressOn(search, Qt.Key_Tab)
            const clear = findChild(page, "historySearchBar.clear")
            verify(clear.activeFocus, "Tab reaches the clear button")
            pressOn(clear, Qt.Key_Space)
            compare(presenter.query, "")
            verify(search.activeFocus, "the field has the focus again")

            // The operation list: Tab enters at the chosen operation and leaves at the next press.
            verify(tabUntil(operations, 6), "Tab reaches the operation list")
            compare(operations.currentIndex, presenter.operations.indexOf(presenter.selectedOperationId))
            verify(ringOn(operations.currentItem, operations), "the ring on the chosen operation")
            pressOn(operations, Qt.Key_Tab)
            verify(!focusedWithin(operations), "one Tab leaves the list")
            pressOn(root.Window.activeFocusItem, Qt.Key_Backtab)
            verify(operations.activeFocus)

            const chosen = presenter.selectedOperationId
            pressOn(operations, Qt.Key_End)
            compare(operations.currentIndex, operations.count - 1)
            tryVerify(() => onScreen(operations.currentItem), 2000, "the last operation in view")
            verify(ringOn(operations.currentItem, operations))
            compare(presenter.selectedOperationId, chosen, "the arrows move the ring only")
            pressOn(operations, Qt.Key_Return)
            compare(presenter.selectedOperationId, presenter.operations.get(operations.count - 1).operationId)
            pressOn(operations, Qt.Key_Home)
            pressOn(operations, Qt.Key_Down)
            pressOn(operations, Qt.Key_Up)
            compare(operations.currentIndex, 0)
            pressOn(operations, Qt.Key_Space)
            compare(presenter.selectedOperationId, presenter.operations.get(0).operationId,
                    "Space chooses the operation under the ring")
            // The newest operation: four records in the Trash and one that failed.
            tryVerify(() => presenter.records.count === 5)

            // 恢复整次, then the select-all control: Space ticks every record in the Trash and
            // unticks them again.
            verify(tabUntil(selectAll, 3), "Tab reaches 选择全部可恢复项")
            verify(ringOn(selectAll, selectAll))
            pressOn(selectAll, Qt.Key_Space)
            compare(presenter.selectedRecordCount, 4)
            pressOn(selectAll, Qt.Key_Space)
            compare(presenter.selectedRecordCount, 0)

            // The record table: the ring on the current row, which Space ticks; Right and
            // Left move between the row and its buttons.
            pressOn(selectAll, Qt.Key_Tab)
            verify(records.activeFocus, "Tab reaches the record table")
            let row = findChild(records.currentItem, "historyRecordRow")
            verify(shownRing(row, "historyRecordRow.focusRing"), "the ring on the current record")
            pressOn(records, Qt.Key_End)
            compare(records.currentIndex, records.count - 1)
            tryVerify(() => onScreen(records.currentItem), 2000, "the last record in view")
            pressOn(records, Qt.Key_Home)
            tryVerify(() => onScreen(records.currentItem), 2000, "the first record in view")
            row = findChild(records.currentItem, "historyRecordRow")
            verify(row.selectable)
            pressOn(records, Qt.Key_Space)
            compare(presenter.selectedRecordCount, 1)
            verify(records.activeFocus, "ticking keeps the focus on the table")

            const reveal = findChild(row, "historyRecordRow.reveal")
            const actions = findChild(row, "historyRecordRow.actions")
            pressOn(records, Qt.Key_Right)
            verify(reveal.activeFocus, "Right reaches the reveal button")
            verify(shownRing(reveal, "historyRecordRow.revealRing"))
            verify(!shownRing(row, "historyRecordRow.focusRing"), "the row's own ring gives way")
            pressOn(reveal, Qt.Key_Right)
            verify(actions.activeFocus, "Right reaches the actions button")
            pressOn(actions, Qt.Key_Right)
            verify(actions.activeFocus, "Right stops at the last button")
            pressOn(actions, Qt.Key_Down)
            const actionsBelow = findChild(records.currentItem, "historyRecordRow.actions")
            verify(actionsBelow.activeFocus, "Down keeps the column")
            pressOn(actionsBelow, Qt.Key_Up)
            verify(actions.activeFocus)

            // The actions button opens the menu; Escape closes it and the focus comes back.
            pressOn(actions, Qt.Key_Return)
            tryCompare(presenter, "contextRecordId", row.recordId)
            tryCompare(row.menu, "opened", true)
            pressOn(row.menu, Qt.Key_Escape)
            tryCompare(row.menu, "visible", false)
            tryVerify(() => actions.activeFocus, 2000, "the focus back on the actions button")
            pressOn(actions, Qt.Key_Left)
            pressOn(reveal, Qt.Key_Left)
            verify(records.currentItem.activeFocus && !reveal.activeFocus && !actions.activeFocus)
            pressOn(records.currentItem, Qt.Key_Menu)
            tryCompare(presenter, "contextRecordId", row.recordId)
            pressOn(row.menu, Qt.Key_Escape)
            tryVerify(() => presenter.contextRecordId === "")

            // 恢复所选 follows the table and restores the ticked record.
            pressOn(records, Qt.Key_Tab)
            const restore = findChild(page, "historyDetail.restoreSelected")
            verify(restore.activeFocus, "Tab reaches 恢复所选")
            verify(shownRing(restore, "skinFocusRing"), "the ring on 恢复所选")
            pressOn(restore, Qt.Key_Space)
            compare(presenter.selectedRecordCount, 0)
            verify(records.activeFocus, "the focus goes back to the table")
            tryVerify(() => !presenter.isCleaning, 10000)
            const restoredId = row.recordId
            tryVerify(() => presenter.records.get(presenter.records.indexOf(restoredId)).state === "restored", 10000)
        }

        // The skin cards are one Tab stop: the arrows move among them (Up and Down by a row),
        // each card scrolled into view with the ring, and Space chooses the focused skin.
        function test_skinCardsByKeys() {
            const settings = preview.shell.settings
            const before = settings.appSkin
            rootView.navigator.selection = "skin"
            tryVerify(() => rootView.page.item !== null && rootView.page.shownSection === "skin", 5000)
            waitForRendering(rootView)
            const cards = findChild(rootView, "appSkinSettingsView.cards")
            verify(cards && cards.count === 7)
            const focusedCard = () => {
                const item = root.Window.activeFocusItem
                return item && item.objectName.startsWith("skinCard.") ? item : null
            }

            const beforeCards = cards.nextItemInFocusChain(false)
            beforeCards.forceActiveFocus(Qt.TabFocusReason)
            pressOn(beforeCards, Qt.Key_Tab)
            compare(focusedCard().objectName, "skinCard." + before, "Tab enters at the current skin")
            verify(ringOn(focusedCard(), cards))
            pressOn(focusedCard(), Qt.Key_Tab)
            verify(!inside(root.Window.activeFocusItem, cards), "one Tab leaves the cards")
            pressOn(root.Window.activeFocusItem, Qt.Key_Backtab)

            pressOn(focusedCard(), Qt.Key_Home)
            const first = focusedCard()
            pressOn(first, Qt.Key_Down)
            const below = focusedCard()
            compare(cards.currentIndex, 3, "Down moves a row")
            tryVerify(() => onScreen(below), 2000, "the card below in view")
            verify(ringOn(below, cards))
            pressOn(below, Qt.Key_Up)
            compare(focusedCard(), first)
            pressOn(first, Qt.Key_End)
            tryVerify(() => onScreen(focusedCard()), 2000, "the last card in view")
            compare(cards.currentIndex, 6)
            pressOn(focusedCard(), Qt.Key_Left)
            const chosen = focusedCard()
            verify(!chosen.selected)
            pressOn(chosen, Qt.Key_Space)
            tryVerify(() => settings.appSkin === chosen.skin, 2000, "Space chooses the focused skin")
            settings.appSkin = before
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
