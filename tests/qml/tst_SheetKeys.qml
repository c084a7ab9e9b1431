import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The sheets, confirmations and popovers of the pages, each opened by keys the way a user
// opens it (Tab to its button, then Space or Return): it takes the keys, Tab and Shift+Tab go
// round its own controls and never reach the page or the sidebar behind it, Escape closes it
// where it may be closed, and the keys come back to the control that opened it.
KeysTestCase {
    id: testCase
    name: "SheetKeys"
    when: windowShown
    width: 1000
    height: 760

    Component {
        id: aiToolsPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: aiShell }
            AIToolsPreview { id: ai; state: "results" }
            AIToolsView { id: view; anchors.fill: parent; keptModel: ai.model; cleanController: aiShell.shell.cleanController }
        }
    }
    Component {
        id: privacyPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: privacyShell; content: "junk" }
            PrivacyPreview { id: privacy; state: "live"; home: privacyShell.home; trashFolder: privacyShell.trashFolder }
            PrivacyView {
                id: view
                anchors.fill: parent
                pageModel: privacy.models
                cleanController: privacyShell.shell.cleanController
                scansOnAppear: true
            }
        }
    }
    Component {
        id: mailPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: mailShell }
            MailAttachmentsPreview { id: mail; state: "list" }
            MailAttachmentsView { id: view; anchors.fill: parent; pageModel: mail.model; cleanController: mailShell.shell.cleanController; scansOnAppear: false }
        }
    }
    Component {
        id: uninstallerPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: appsShell }
            UninstallerPreview { id: apps; state: "list" }
            UninstallerView {
                id: view
                anchors.fill: parent
                cleanController: appsShell.shell.cleanController
                pageModel: apps.models
                scansOnAppear: false
                Component.onCompleted: presenter.mode = "apps"
            }
        }
    }
    Component {
        id: trashPage
        Item {
            id: trashHolder
            anchors.fill: parent
            property string previewState: "notice"
            property alias view: view
            property alias preview: trash
            TrashPreview { id: trash; state: trashHolder.previewState }
            TrashView { id: view; anchors.fill: parent; keptModel: trash.model }
        }
    }
    Component {
        id: trashListPage
        Item {
            anchors.fill: parent
            property alias view: view
            TrashPreview { id: trashList; state: "list" }
            TrashView { id: view; anchors.fill: parent; keptModel: trashList.model; scansOnAppear: false }
        }
    }
    Component {
        id: privacyGroupsPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: groupsShell }
            PrivacyPreview { id: groups; state: "groups" }
            PrivacyView { id: view; anchors.fill: parent; pageModel: groups.models; cleanController: groupsShell.shell.cleanController; scansOnAppear: false }
        }
    }
    Component {
        id: spotlightPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: indexShell }
            SpotlightPreview { id: spotlight; state: "ready" }
            SpotlightCleanupView { id: view; anchors.fill: parent; keptModel: spotlight.model; cleanController: indexShell.shell.cleanController; loadsOnAppear: false }
        }
    }
    Component {
        id: iphonePage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: backupShell }
            IPhoneBackupPreview { id: backups; state: "backups" }
            IPhoneBackupView { id: view; anchors.fill: parent; keptModel: backups.model; cleanController: backupShell.shell.cleanController; scansOnAppear: false }
        }
    }
    Component {
        id: failedSpotlightPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: failedShell }
            SpotlightPreview { id: failedSpotlight; state: "failed" }
            SpotlightCleanupView { id: view; anchors.fill: parent; keptModel: failedSpotlight.model; cleanController: failedShell.shell.cleanController; loadsOnAppear: false }
        }
    }
    Component {
        id: failedSnapshotsPage
        Item {
            anchors.fill: parent
            property alias view: view
            TimeMachinePreview { id: failedSnapshots; state: "failed" }
            TimeMachineSnapshotView { id: view; anchors.fill: parent; keptModel: failedSnapshots.model; loadsOnAppear: false }
        }
    }
    Component {
        id: duplicatesPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: duplicatesShell; content: "duplicates" }
            DuplicateFilesView { id: view; anchors.fill: parent; settings: duplicatesShell.shell.settings; duplicateFiles: duplicatesShell.shell.duplicateFiles }
        }
    }
    Component {
        id: firstLaunch
        Item {
            anchors.fill: parent
            property alias rootView: rootView
            ShellPreview { id: firstShell; content: "junk"; firstLaunch: true }
            RootView { id: rootView; anchors.fill: parent; shell: firstShell.shell }
        }
    }
    Component {
        id: snapshotsPage
        Item {
            anchors.fill: parent
            property alias view: view
            TimeMachinePreview { id: snapshots; state: "loaded" }
            TimeMachineSnapshotView { id: view; anchors.fill: parent; keptModel: snapshots.model; loadsOnAppear: false }
        }
    }
    Component {
        id: historyPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: historyShell; content: "junk" }
            HistorySample {
                cleanController: historyShell.shell.cleanController
                home: historyShell.home
                trashFolder: historyShell.trashFolder
                Component.onCompleted: fill()
            }
            HistoryView { id: view; anchors.fill: parent; historyModel: historyShell.shell.historyModel; cleanController: historyShell.shell.cleanController }
        }
    }
    Component {
        id: resultsPage
        Item {
            anchors.fill: parent
            property alias view: view
            property alias preview: resultsShell
            ShellPreview { id: resultsShell; content: "junk" }
            ResultsView {
                id: view
                anchors.fill: parent
                scanController: resultsShell.shell.scanController
                cleanController: resultsShell.shell.cleanController
                resultsState: resultsShell.shell.resultsState
                settings: resultsShell.shell.settings
            }
        }
    }
    Component {
        id: packagesPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: packagesShell; content: "junk" }
            CLIPackagesPreview { id: packages; fixture: "packages" }
            UninstallerPreview { id: packageApps; packages: packages.model }
            UninstallerView {
                id: view
                anchors.fill: parent
                cleanController: packagesShell.shell.cleanController
                pageModel: packageApps.models
                scansOnAppear: false
                Component.onCompleted: presenter.mode = "commandLine"
            }
        }
    }
    Component {
        id: statusBar
        ConsoleStatusBar { width: 700 }
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
    }

    function focused() {
        return testCase.Window.window.activeFocusItem
    }

    function within(item, root) {
        for (let at = item; at; at = at.parent) {
            if (at === root)
                return true
        }
        return false
    }

    function make(component, properties) {
        const page = createTemporaryObject(component, testCase.Window.window.contentItem, properties || {})
        verify(page)
        waitForRendering(page)
        return page
    }

    function control(root, name) {
        let found = null
        tryVerify(() => (found = findChild(root, name)) !== null && found.visible, 10000, name + " shows")
        return found
    }

    // Tab from the stop before `opener` lands on it; `key` there opens what it opens.
    function openByKeys(opener, key) {
        const before = opener.nextItemInFocusChain(false)
        verify(before && before !== opener, "a Tab stop before " + opener.objectName)
        before.forceActiveFocus(Qt.TabFocusReason)
        pressOn(before, Qt.Key_Tab)
        // Where a list adds its rows' stops late, the walk may take a round to get there.
        for (let i = 0; i < 200 && !opener.activeFocus; ++i)
            pressOn(focused(), Qt.Key_Tab)
        waitForFocusOn(opener, "Tab reaches " + opener.objectName)
        pressOn(opener, key === undefined ? Qt.Key_Space : key)
    }

    // The keys are inside `root` (a sheet's content) and stay there through a round of Tab
    // and of Shift+Tab; the controls named in `reaches` are among those Tab stops at.
    function keysStayIn(root, what, reaches) {
        tryVerify(() => within(focused(), root), 5000, what + " takes the keys; they are on " + focused())
        const seen = new Set()
        for (const key of [Qt.Key_Tab, Qt.Key_Backtab]) {
            for (let i = 0; i < 12; ++i) {
                pressOn(focused(), key)
                verify(within(focused(), root), what + ": " + (key === Qt.Key_Tab ? "Tab " : "Shift+Tab ") + (i + 1)
                       + " leaves it for " + focused())
                seen.add(focused().objectName)
            }
        }
        for (const name of reaches || [])
            verify(seen.has(name), what + ": Tab reaches " + name + " (it stops at " + [...seen].join(", ") + ")")
    }

    // Escape closes it, and the keys are back on `opener`.
    function escapeCloses(isOpen, opener, what) {
        pressOn(focused(), Qt.Key_Escape)
        tryVerify(() => !isOpen(), 5000, what + " closes with Escape")
        tryVerify(() => opener.activeFocus, 5000, what + ": the keys go back to " + opener.objectName + "; they are on " + focused())
    }

    function test_aiToolsScopeSheet_data() {
        return [{ tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" }]
    }

    // 扫描范围 opens the scope sheet on 知道了; Escape and 知道了 close it.
    function test_aiToolsScopeSheet(data) {
        testCase.Window.window.Skin.skin = data.skin
        const view = make(aiToolsPage).view
        const sheet = view.scopeSheet
        const opener = control(view, "aiToolsView.scopeButton")
        openByKeys(opener)
        tryCompare(sheet, "opened", true)
        const done = findChild(sheet.contentItem, "aiToolsView.scopeDone")
        tryVerify(() => done.activeFocus, 5000, "the sheet opens on 知道了; the keys are on " + focused())
        keysStayIn(sheet.contentItem, "the scope sheet", ["aiToolsView.scopeDone"])
        escapeCloses(() => sheet.visible, opener, "the scope sheet")
        compare(view.presenter.showsScope, false)

        pressOn(opener, Qt.Key_Return)
        tryCompare(sheet, "opened", true)
        pressOn(done, Qt.Key_Space)
        tryCompare(sheet, "visible", false)
        compare(view.presenter.showsScope, false)
        tryVerify(() => opener.activeFocus, 5000, "知道了 gives the keys back to 扫描范围; they are on " + focused())
    }

    // A browser's 预览 opens its sheet on a control; Escape closes it.
    function test_privacyPreviewSheet() {
        const view = make(privacyPage).view
        const opener = control(view, "privacyView.preview.chrome")
        openByKeys(opener)
        const sheet = view.previewPopup
        tryCompare(sheet, "opened", true)
        tryCompare(view.presenter, "previewState", "browsing", 10000)
        keysStayIn(sheet.contentItem, "the browser preview", ["browserPreviewSheet.tabs"])
        escapeCloses(() => view.presenter.previewOpen || sheet.visible, opener, "the browser preview")
    }

    // Return on an attachment's row opens its preview; Escape closes it, back on the row.
    function test_mailPreviewSheet() {
        const view = make(mailPage).view
        const opener = control(view, "mailAttachmentsView.row.0")
        openByKeys(opener, Qt.Key_Return)
        const sheet = findChild(view, "mailAttachmentsView.preview")
        tryCompare(sheet, "opened", true)
        keysStayIn(sheet.contentItem, "the attachment preview")
        escapeCloses(() => view.presenter.previewing || sheet.visible, opener, "the attachment preview")
    }

    // Return on an app opens its detail sheet; Escape closes it, back on the apps.
    function test_uninstallerDetailSheet() {
        const view = make(uninstallerPage).view
        tryCompare(view.presenter, "listState", "list", 10000)
        const grid = control(view, "uninstallerAppList.grid")
        openByKeys(grid, Qt.Key_Return)
        const sheet = view.detailPopup
        tryCompare(sheet, "opened", true)
        tryVerify(() => sheet.contentItem.item !== null)
        keysStayIn(sheet.contentItem, "the detail sheet")
        escapeCloses(() => view.presenter.showsDetails || sheet.visible, grid, "the detail sheet")
    }

    function test_trashAuthorizationSheet_data() {
        return [{ tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" }]
    }

    // The authorization sheet in review holds the keys; Escape there ends the session and
    // the keys go to the list behind it.
    function test_trashAuthorizationSheet(data) {
        testCase.Window.window.Skin.skin = data.skin
        const holder = make(trashPage, { previewState: "approval" })
        const view = holder.view
        tryCompare(holder.preview.model, "isScanning", false, 20000)
        tryCompare(view, "sheetShown", true)
        const sheet = view.sheetPopup
        tryCompare(sheet, "opened", true)
        tryVerify(() => sheet.contentItem.item !== null)
        keysStayIn(sheet.contentItem, "the authorization sheet", ["trashSheet.start"])
        escapeCloses(() => view.sheetShown || sheet.visible, findChild(view, "trashView.list"), "the authorization sheet")
    }

    function test_confirmations_data() {
        const pages = [
            { page: "trash", component: trashListPage, opener: "trashView.deleteSelection",
              dialog: "trashView.confirmDialog", alert: "trashView.confirmAlert" },
            { page: "mail", component: mailPage, opener: "mailAttachmentsView.clean",
              dialog: "mailAttachmentsView.cleanDialog", alert: "mailAttachmentsView.cleanAlert" },
            { page: "privacy", component: privacyGroupsPage, opener: "privacyView.clean",
              dialog: "privacyView.confirmDialog", alert: "privacyView.confirmAlert" },
            { page: "index", component: spotlightPage, opener: "spotlightView.clean",
              dialog: "spotlightView.cleanDialog", alert: "spotlightView.cleanAlert" },
            { page: "device backups", component: iphonePage, opener: "iphoneBackupView.trash",
              dialog: "iphoneBackupView.deleteDialog", alert: "iphoneBackupView.deleteAlert" },
            { page: "snapshots", component: snapshotsPage, opener: "timeMachineView.delete", prepare: "older",
              dialog: "timeMachineView.deleteAlert", alert: "timeMachineView.deleteAlert" },
            { page: "index rebuild", component: spotlightPage, opener: "spotlightView.rebuild", prepare: "maintenance",
              dialog: "spotlightView.rebuildDialog", alert: "spotlightView.rebuildAlert" },
            { page: "history", component: historyPage, opener: "historyHeader.restoreAll",
              dialog: "historyView.restoreAllDialog", alert: "historyView.restoreAllDialog" },
            { page: "uninstaller", component: uninstallerPage, opener: "uninstallerActionBar.uninstall", prepare: "app",
              dialog: "uninstallerView.confirmDialog", alert: "uninstallerView.confirmAlert" },
            { page: "command-line package", component: packagesPage, opener: "cliPackageDetail.uninstall", prepare: "package",
              dialog: "uninstallerView.packageConfirm", alert: "uninstallerView.packageAlert" },
            { page: "results", component: resultsPage, opener: "resultsActionBar.clean", scan: true, prepare: "safe",
              dialog: "resultsView.confirmDialog", alert: "resultsView.cleanAlert" },
            { page: "AI tools", component: aiToolsPage, opener: "aiToolsView.clean", tick: "aiToolsView.rows",
              dialog: "aiToolsView.confirmDialog", alert: "aiToolsView.confirmDialog" },
        ]
        const rows = []
        for (const one of pages) {
            for (const skin of ["classic", "eva"])
                rows.push(Object.assign({ tag: one.page + ", " + skin, skin: skin }, one))
        }
        return rows
    }

    // A page's clean or deletion button asks first: the question holds the keys, Escape
    // answers no, and the keys are back on the button.
    function test_confirmations(data) {
        testCase.Window.window.Skin.skin = data.skin
        const holder = make(data.component)
        const view = data.scan ? scanned(holder) : holder.view
        if (data.prepare === "older") {
            // The newest snapshot is kept: an older one is chosen.
            view.presenter.select(view.presenter.rows.get(3).snapshotId)
        } else if (data.prepare === "safe") {
            const safe = control(view, "resultsActionBar.selectSafe")
            if (safe.enabled) {
                safe.forceActiveFocus(Qt.TabFocusReason)
                pressOn(safe, Qt.Key_Space)
            }
        } else if (data.prepare === "app") {
            // Space on the apps chooses the current one.
            tryCompare(view.presenter, "listState", "list", 10000)
            const grid = control(view, "uninstallerAppList.grid")
            grid.forceActiveFocus(Qt.TabFocusReason)
            pressOn(grid, Qt.Key_Space)
        } else if (data.prepare === "package") {
            // Return on a package shows its details.
            const rows = control(view, "cliPackageList.rows")
            tryVerify(() => rows.count > 0, 10000)
            rows.forceActiveFocus(Qt.TabFocusReason)
            pressOn(rows, Qt.Key_Return)
        } else if (data.prepare === "maintenance") {
            const toggle = control(view, "spotlightView.maintenanceToggle")
            toggle.forceActiveFocus(Qt.TabFocusReason)
            pressOn(toggle, Qt.Key_Space)
        }
        const opener = control(view, data.opener)
        if (data.tick) {
            // A unit ticked by keys first.
            const list = control(view, data.tick)
            list.forceActiveFocus(Qt.TabFocusReason)
            pressOn(list, Qt.Key_Space)
        }
        tryVerify(() => opener.enabled, 10000, data.opener + " can be pressed")
        openByKeys(opener)
        const question = asked(view, data.dialog, data.alert, data.opener)
        keysStayIn(question.root, "the question")
        escapeCloses(question.isOpen, opener, "the question")
    }

    // The skinned dialog or the desktop alert that `opener` brought up, whichever the skin
    // shows: what holds its keys, and whether it is still up.
    function asked(within, dialogName, alertName, opener) {
        const dialog = findChild(within, dialogName)
        const alert = findChild(within, alertName)
        let question = null
        tryVerify(() => {
            if (dialog && dialog.isPresented)
                question = { root: dialog.card, isOpen: () => dialog.isPresented }
            else if (alert && alert.opened)
                question = { root: alert.contentItem.parent, isOpen: () => alert.visible }
            return question !== null
        }, 5000, opener + " asks first")
        return question
    }

    function test_menus_data() {
        return [
            { tag: "device backups' order", component: iphonePage, opener: "iphoneBackupView.sort",
              menu: "iphoneBackupView.sortMenu", key: Qt.Key_Space },
            { tag: "index page's more", component: spotlightPage, opener: "spotlightView.moreActions",
              menu: "spotlightView.moreMenu", key: Qt.Key_Space },
            { tag: "results' order", component: resultsPage, opener: "resultsHeader.sort", scan: true,
              menu: "resultsHeader.sortMenu", key: Qt.Key_Space },
            { tag: "results' expand", component: resultsPage, opener: "resultsHeader.expandCollapse", scan: true,
              menu: "resultsHeader.expandMenu", key: Qt.Key_Space },
            { tag: "attachment row's", component: mailPage, opener: "mailAttachmentsView.row.0",
              menu: "mailAttachmentsView.menu", key: Qt.Key_Menu },
        ]
    }

    // A button's or a row's menu holds the keys; Tab does not take them out of it, Escape
    // closes it, back on what opened it.
    // A scan of the fixture home fills the results page.
    function scanned(holder) {
        verify(holder.preview.scanNow())
        const list = findChild(holder.view, "resultsList.list")
        tryVerify(() => list.count > 3, 20000)
        return holder.view
    }

    function test_menus(data) {
        const holder = make(data.component)
        const view = data.scan ? scanned(holder) : holder.view
        const opener = control(view, data.opener)
        // A row's menu is the row's own.
        const menu = findChild(opener, data.menu) || findChild(view, data.menu)
        verify(menu, data.menu)
        openByKeys(opener, data.key)
        tryCompare(menu, "opened", true)
        keysStayIn(menu.contentItem, data.tag + " menu")
        escapeCloses(() => menu.visible, opener, data.tag + " menu")
    }

    // The diagnostics sheets, one opened from the "…" menu, the other by its button, give
    // the keys back to that button.
    function test_diagnosticsSheets_data() {
        return [
            { tag: "index", component: failedSpotlightPage, opener: "spotlightView.moreActions",
              entry: "spotlightView.showDiagnostics", sheet: "spotlightView.diagnostics" },
            { tag: "snapshots", component: failedSnapshotsPage, opener: "timeMachineView.showDiagnostics",
              sheet: "timeMachineView.diagnostics" },
        ]
    }

    function test_diagnosticsSheets(data) {
        const view = make(data.component).view
        const opener = control(view, data.opener)
        openByKeys(opener)
        if (data.entry) {
            const entry = control(view, data.entry)
            tryVerify(() => entry.enabled)
            pressOn(focused(), Qt.Key_Down)
            waitForFocusOn(entry, "Down reaches " + data.entry)
            pressOn(entry, Qt.Key_Return)
        }
        const sheet = findChild(view, data.sheet)
        tryCompare(sheet, "opened", true)
        keysStayIn(sheet.contentItem, data.tag + " diagnostics")
        escapeCloses(() => sheet.visible, opener, data.tag + " diagnostics")
    }

    // 添加目录 opens the folder picker on a row; Escape closes it, back on 添加目录.
    function test_duplicatesFolderPicker() {
        const view = make(duplicatesPage).view
        const opener = control(view, "duplicateFilesView.addFolders")
        openByKeys(opener)
        const picker = view.folderPicker
        tryCompare(picker, "opened", true)
        keysStayIn(picker.contentItem.parent, "the folder picker", ["duplicateFolderPicker.add"])
        escapeCloses(() => picker.visible, opener, "the folder picker")
    }

    // The first-run guide holds the keys from its first step; Escape does not close it.
    function test_onboardingSheet() {
        const holder = make(firstLaunch)
        const sheet = holder.rootView.onboardingSheet
        tryVerify(() => sheet && sheet.opened, 10000)
        keysStayIn(sheet.contentItem, "the guide")
        pressOn(focused(), Qt.Key_Escape)
        wait(50)
        verify(sheet.visible, "Escape leaves the guide open")
        verify(within(focused(), sheet.contentItem), "the keys stay in the guide")
    }

    // Inside a sheet, its deletion asks first: Escape answers no and leaves the keys on the
    // button in the sheet, which stays; a second Escape closes the sheet.
    function test_questionsInSheets_data() {
        const rows = []
        for (const skin of ["classic", "eva"]) {
            rows.push({ tag: "app details, " + skin, skin: skin, component: uninstallerPage, from: "uninstallerAppList.grid",
                        opener: "uninstallerDetailSheet.uninstall", dialog: "uninstallerDetailSheet.confirmDialog",
                        alert: "uninstallerDetailSheet.confirmAlert" })
            rows.push({ tag: "attachment preview, " + skin, skin: skin, component: mailPage, from: "mailAttachmentsView.row.0",
                        opener: "mailAttachmentPreviewSheet.delete", dialog: "mailAttachmentPreviewSheet.deleteDialog",
                        alert: "mailAttachmentPreviewSheet.deleteAlert" })
        }
        return rows
    }

    function test_questionsInSheets(data) {
        testCase.Window.window.Skin.skin = data.skin
        const view = make(data.component).view
        const from = control(view, data.from)
        openByKeys(from, Qt.Key_Return)
        const sheet = data.component === uninstallerPage ? view.detailPopup : findChild(view, "mailAttachmentsView.preview")
        tryCompare(sheet, "opened", true)
        // The detail sheet is built by a loader.
        const content = data.component === uninstallerPage ? sheet.contentItem.item : sheet.contentItem
        tryVerify(() => content !== null)
        const opener = control(content, data.opener)
        tryVerify(() => opener.enabled, 10000, data.opener + " can be pressed")
        tryVerify(() => within(focused(), content))
        for (let i = 0; i < 16 && !opener.activeFocus; ++i)
            pressOn(focused(), Qt.Key_Tab)
        waitForFocusOn(opener, "Tab reaches " + data.opener)
        pressOn(opener, Qt.Key_Space)
        const question = asked(content, data.dialog, data.alert, data.opener)
        keysStayIn(question.root, "the question")
        escapeCloses(question.isOpen, opener, "the question")
        verify(sheet.visible, "the sheet stays")
        escapeCloses(() => sheet.visible, from, "the sheet")
    }

    function duplicatesScanned() {
        const view = make(duplicatesPage).view
        const start = control(view.list, "duplicateFilesView.startScan")
        tryVerify(() => start.enabled)
        start.forceActiveFocus(Qt.TabFocusReason)
        pressOn(start, Qt.Key_Space)
        tryCompare(view.presenter, "resultArea", "groupList", 20000)
        waitForRendering(view)
        return view
    }

    // After a scan: a copy's preview, the protected copies' unlock sheet and the clean's
    // question, each from its button; Escape closes it, back on the button.
    function test_duplicatesSheets_data() {
        return [
            { tag: "preview", opener: "fileActions.preview", sheet: "previewSheet" },
            { tag: "unlock", opener: "duplicateFilesView.unlock", sheet: "unlockSheet" },
            { tag: "clean", opener: "duplicateFilesView.clean", sheet: "cleanAlert", prepare: "duplicateFilesView.selectAll" },
        ]
    }

    function test_duplicatesSheets(data) {
        const view = duplicatesScanned()
        if (data.prepare) {
            const select = control(view, data.prepare)
            select.forceActiveFocus(Qt.TabFocusReason)
            pressOn(select, Qt.Key_Space)
        }
        const opener = control(view, data.opener)
        tryVerify(() => opener.enabled, 10000, data.opener + " can be pressed")
        openByKeys(opener)
        const sheet = view[data.sheet]
        tryCompare(sheet, "opened", true)
        keysStayIn(sheet.contentItem.parent, data.tag)
        escapeCloses(() => sheet.visible, opener, data.tag)
    }

    // A skinned choice box's list: the keys stay with the box, Escape closes the list.
    function test_choiceBoxList() {
        const view = make(uninstallerPage).view
        tryCompare(view.presenter, "listState", "list", 10000)
        const box = control(view, "uninstallerAppList.sort")
        openByKeys(box)
        tryCompare(box.popup, "opened", true)
        verify(box.activeFocus, "the box keeps the keys")
        pressOn(box, Qt.Key_Escape)
        tryCompare(box.popup, "visible", false)
        verify(box.activeFocus, "the keys stay on the box")
    }

    // The scan log's button opens the log; Escape closes it, back on the button.
    function test_consoleStatusLog() {
        testCase.Window.window.Skin.skin = "cyberpunk"
        const bar = make(statusBar)
        bar.scanning = true
        bar.progress = { completedRules: 0, totalRules: 40, currentRuleTitle: "npm" }
        bar.progress = { completedRules: 1, totalRules: 40, currentRuleTitle: "cargo" }
        const opener = control(bar, "consoleStatusBar.logButton")
        opener.forceActiveFocus(Qt.TabFocusReason)
        pressOn(opener, Qt.Key_Space)
        const log = findChild(bar, "consoleStatusBar.log")
        tryCompare(log, "opened", true)
        tryVerify(() => within(focused(), log.contentItem) || focused() === log.contentItem.parent, 5000,
                  "the log takes the keys; they are on " + focused())
        escapeCloses(() => log.visible || bar.showLog, opener, "the scan log")
    }
}
