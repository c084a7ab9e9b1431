import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The settings window and the scan rules page over a preview shell: the console stepper's
// bounds and steps from stored values, and a threshold and a folder rule changed on the pages
// that the next scan then uses.
KeysTestCase {
    id: testCase
    name: "SettingsPages"
    when: windowShown
    width: 1000
    height: 800

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
    }

    Component {
        id: settingsComponent
        Item {
            id: host
            width: 560
            height: 640
            property alias view: view
            property alias preview: preview
            ShellPreview {
                id: preview
                content: "junk"
            }
            SettingsView {
                id: view
                anchors.fill: parent
                settings: preview.shell.settings
                scanController: preview.shell.scanController
                accessState: preview.shell.fullDiskAccessState
                accessActions: true
            }
        }
    }

    Component {
        id: rulesComponent
        Item {
            width: 900
            height: 800
            property alias view: view
            property alias preview: preview
            ShellPreview {
                id: preview
                content: "junk"
            }
            ScanRulesView {
                id: view
                anchors.fill: parent
                settings: preview.shell.settings
                scanController: preview.shell.scanController
            }
        }
    }

    Component {
        id: manyRulesComponent
        Item {
            width: 900
            height: 600
            property alias view: view
            ShellPreview {
                id: preview
                content: "manyRules"
            }
            ScanRulesView {
                id: view
                anchors.fill: parent
                settings: preview.shell.settings
                scanController: preview.shell.scanController
            }
        }
    }

    function cleanup() {
        useSkin("classic")
    }

    // The rows of the rule table that exist, by rule id.
    function builtRuleRows(view) {
        const list = findChild(findChild(view, "scanRules.builtinRows"), "pageRows.list")
        const ids = []
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const row = list.contentItem.children[i]
            if (row.objectName.indexOf("builtinRuleRow.") === 0 && row.visible)
                ids.push(row.rule.id)
        }
        return ids
    }

    // A rule table far longer than the page: only the rows near the view exist and only that
    // part of its card is painted, wherever the page is scrolled; Tab still reaches every
    // switch, in the table's order.
    function test_longRuleTableBuildsTheRowsNearTheView_data() {
        return [
            { tag: "classic", skin: "classic" },
            { tag: "eva", skin: "eva" },
        ]
    }

    function test_longRuleTableBuildsTheRowsNearTheView(data) {
        useSkin(data.skin)
        const host = createTemporaryObject(manyRulesComponent, testCase.Window.window.contentItem)
        const view = host.view
        const rules = view.editor.builtinRules
        compare(rules.length, 80)
        const section = findChild(view, "scanRules.builtin")
        tryVerify(() => builtRuleRows(view).length > 0)
        let built = builtRuleRows(view)
        verify(built.length < 40, built.length)
        verify(built.indexOf("preview.rule00") < 0 || built.indexOf("preview.rule79") < 0, built.join(","))
        verify(section.shownArea.height > 0 && section.shownArea.height < section.height,
               section.shownArea.height + " of " + section.height)

        // Scrolled to its end, the last rows exist and the first are gone.
        const flick = view.flickable
        flick.contentY = flick.contentHeight - flick.height
        tryVerify(() => builtRuleRows(view).indexOf("preview.rule79") >= 0)
        built = builtRuleRows(view)
        verify(built.length < 40, built.length)
        verify(built.indexOf("preview.rule00") < 0, built.join(","))
        verify(section.shownArea.y + section.shownArea.height >= section.height - 1)

        // Back up by small steps, each building the rows above the others, then from the first
        // switch by Tab through all of them.
        for (let y = flick.contentY; y > 0; y -= 100) {
            flick.contentY = Math.max(0, y - 100)
            wait(0)
        }
        tryVerify(() => builtRuleRows(view).indexOf("preview.rule00") >= 0)
        const first = findChild(findChild(view, "builtinRuleRow.preview.rule00"), "builtinRuleRow.switch")
        first.forceActiveFocus(Qt.TabFocusReason)
        const reached = []
        for (let i = 0; i < 80; ++i) {
            const item = testCase.Window.activeFocusItem
            if (!item || item.objectName !== "builtinRuleRow.switch")
                break
            reached.push(item.Accessible.name)
            pressOn(item, Qt.Key_Tab)
        }
        compare(reached, rules.map(rule => rule.title))
        verify(flick.contentY > 0)
    }

    function test_consoleStepperFromStoredValues_data() {
        return [
            {tag: "default", stored: 10, clicks: ["minus", "minus", "minus"], expected: [5, 1, 1], minusEnabled: false, plusEnabled: true},
            {tag: "near top", stored: 196, clicks: ["plus", "plus"], expected: [200, 200], minusEnabled: true, plusEnabled: false},
            {tag: "below range", stored: 0, clicks: ["plus"], expected: [5], minusEnabled: true, plusEnabled: true},
            {tag: "above range", stored: 300, clicks: ["minus"], expected: [200], minusEnabled: true, plusEnabled: false},
            {tag: "huge", stored: 2147483647, clicks: ["minus"], expected: [200], minusEnabled: true, plusEnabled: false},
            {tag: "negative", stored: -2147483648, clicks: ["plus"], expected: [1], minusEnabled: false, plusEnabled: true},
        ]
    }

    function test_consoleStepperFromStoredValues(data) {
        useSkin("steam")
        const host = createTemporaryObject(settingsComponent, testCase.Window.window.contentItem)
        const settings = host.preview.shell.settings
        settings.diskAlertEnabled = true
        settings.diskAlertThresholdGB = data.stored
        const row = findChild(host.view, "settings.diskAlertThresholdGB")
        verify(row)
        compare(findChild(row, "settings.diskAlertThresholdGB.value").text, data.stored + " GB")
        for (let i = 0; i < data.clicks.length; ++i) {
            const button = findChild(row, "settings.diskAlertThresholdGB." + data.clicks[i])
            if (button.enabled)
                button.clicked()
            compare(settings.diskAlertThresholdGB, data.expected[i])
        }
        compare(findChild(row, "settings.diskAlertThresholdGB.minus").enabled, data.minusEnabled)
        compare(findChild(row, "settings.diskAlertThresholdGB.plus").enabled, data.plusEnabled)
    }

    // A ring drawn for `item` or for the control that holds it.
    function ringShown(item) {
        let found = false
        const walk = node => {
            if (node.isFocusRing === true && node.visible) {
                for (let at = item; at; at = at.parent)
                    found = found || node.control === at
            }
            for (let i = 0; i < node.children.length && !found; ++i)
                walk(node.children[i])
        }
        walk(testCase.Window.window.contentItem)
        return found
    }

    // By Tab through the whole settings page and round to its first stop: every stop shows
    // its ring, and the stepper's buttons answer Return as Space.
    function test_everyTabStopShowsItsRing_data() {
        return [
            { tag: "classic", skin: "classic" },
            { tag: "eva", skin: "eva" },
        ]
    }

    function test_everyTabStopShowsItsRing(data) {
        useSkin(data.skin)
        const host = createTemporaryObject(settingsComponent, testCase.Window.window.contentItem)
        const settings = host.preview.shell.settings
        const first = findChild(host.view, "settings.largeFileMinAgeDays.minus")
        first.forceActiveFocus(Qt.TabFocusReason)
        const seen = []
        for (let i = 0; i < 60; ++i) {
            const item = testCase.Window.activeFocusItem
            verify(item)
            if (seen.indexOf(item) >= 0)
                break
            seen.push(item)
            verify(ringShown(item), data.skin + " " + (item.objectName || item))
            pressOn(item, Qt.Key_Tab)
        }
        verify(seen.length > 10, seen.length)
        const names = seen.map(item => item.objectName)
        verify(names.indexOf("settings.largeFileThresholdMB.plus") >= 0, names.join(","))

        const days = settings.largeFileMinAgeDays
        const plus = findChild(host.view, "settings.largeFileMinAgeDays.plus")
        plus.forceActiveFocus(Qt.TabFocusReason)
        pressOn(plus, Qt.Key_Return)
        verify(settings.largeFileMinAgeDays > days)
        const stepped = settings.largeFileMinAgeDays
        pressOn(plus, Qt.Key_Space)
        verify(settings.largeFileMinAgeDays > stepped)
    }

    function test_alertOffDisablesTheThresholdAndKeepsItsValue() {
        const host = createTemporaryObject(settingsComponent, testCase.Window.window.contentItem)
        const settings = host.preview.shell.settings
        settings.diskAlertEnabled = false
        const row = findChild(host.view, "settings.diskAlertThresholdGB")
        verify(!row.enabled)
        row.stepUp()
        compare(settings.diskAlertThresholdGB, 10)
        settings.diskAlertEnabled = true
        verify(row.enabled)
        row.stepUp()
        compare(settings.diskAlertThresholdGB, 15)
    }

    function test_consoleSwitchAndSkinForms() {
        useSkin("precision")
        const host = createTemporaryObject(settingsComponent, testCase.Window.window.contentItem)
        const settings = host.preview.shell.settings
        const block = findChild(host.view, "settings.scanAppLeftovers")
        const key = findChild(block, "consoleSwitch.key")
        verify(key.visible)
        compare(findChild(block, "consoleSwitch.text").text, "ON")
        key.clicked()
        compare(settings.scanAppLeftovers, false)
        compare(findChild(block, "consoleSwitch.text").text, "OFF")
        verify(!findChild(host.view, "settings.includeContainers").enabled)
        verify(findChild(host.view, "settings.telemetry").visible)
        compare(findChild(host.view, "settings.footer.version").text.indexOf("// "), 0)

        useSkin("classic")
        verify(!findChild(block, "consoleSwitch.key").visible)
        verify(!findChild(host.view, "settings.telemetry").visible)
        compare(findChild(host.view, "settings.subtitle").text, Texts.t("偏好、托盘显示与扫描阈值。"))
        compare(findChild(host.view, "settings.duplicateRoots.add").text, Texts.t("添加文件夹…"))
        compare(findChild(host.view, "settings.largeFileMinAgeDays.label").text,
                SettingsKit.stepperLabel(Texts.t("修改时间"), SettingsKit.ageText(30)))
    }

    function test_menuBarNoteFollowsTheChoice() {
        const host = createTemporaryObject(settingsComponent, testCase.Window.window.contentItem)
        const settings = host.preview.shell.settings
        settings.menuBarMetric = "storage"
        compare(findChild(host.view, "settings.menuBarMetric.note").text,
                Texts.t("显示启动磁盘可用空间，低于提醒阈值时出现警告图标"))
        settings.menuBarMetric = "memory"
        compare(findChild(host.view, "settings.menuBarMetric.note").text,
                Texts.t("显示内存占用百分比（不含可回收缓存）"))
    }

    function test_thresholdAndFolderRuleReachTheNextScan() {
        const settingsHost = createTemporaryObject(settingsComponent, testCase.Window.window.contentItem)
        const settings = settingsHost.preview.shell.settings
        findChild(settingsHost.view, "settings.largeFileThresholdMB.plus").clicked()
        compare(settings.largeFileThresholdMB, 600)
        compare(settings.scanSettingsSummary().largeFileThresholdBytes, 600 * 1048576)

        const host = createTemporaryObject(rulesComponent, testCase.Window.window.contentItem)
        const preview = host.preview
        const rules = preview.shell.settings
        const installers = preview.home + "/Library/Application Support/Installers"

        // Leave the built-in installer rule out, then scan the folder as the user's own rule. The
        // rule rows are built once the page has laid out.
        tryVerify(() => findChild(host.view, "builtinRuleRow.preview.installers") !== null)
        const builtin = findChild(host.view, "builtinRuleRow.preview.installers")
        const builtinSwitch = findChild(builtin, "builtinRuleRow.switch")
        builtinSwitch.toggle()
        builtinSwitch.toggled()
        compare(rules.disabledBuiltinRules, ["preview.installers"])

        host.view.editor.addFolderRules([installers])
        compare(rules.customScanRules.length, 1)
        tryVerify(() => findChild(host.view, "folderRuleRow.stepDown") !== null)
        findChild(host.view, "folderRuleRow.stepDown").clicked()
        compare(rules.customScanRules[0].minAgeDays, 0)

        verify(preview.scanNow())
        const items = preview.shell.scanController.items
        let custom = 0
        let builtinFound = 0
        for (let i = 0; i < items.count; ++i) {
            const item = items.get(i)
            if (item.ruleId.indexOf("custom.") === 0 && item.path.indexOf(installers) === 0)
                ++custom
            if (item.ruleId === "preview.installers")
                ++builtinFound
        }
        compare(custom, 20)
        compare(builtinFound, 0)

        // Switched off, the rule stays listed but the next scan leaves its folder alone.
        findChild(host.view, "folderRuleRow.enabled").toggle()
        findChild(host.view, "folderRuleRow.enabled").toggled()
        compare(rules.customScanRules[0].enabled, false)
        verify(preview.scanNow())
        for (let j = 0; j < items.count; ++j)
            verify(items.get(j).ruleId.indexOf("custom.") !== 0)
    }
}
