import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "ConsoleStatusBar"
    when: windowShown
    width: 800
    height: 400

    Component {
        id: barComponent
        ConsoleStatusBar { width: 700 }
    }

    // TestCase itself is never shown: components go straight into the window.
    function host() {
        return testCase.Window.window.contentItem
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
    }

    function cleanup() {
        useSkin("classic")
    }

    function findByText(item, text) {
        if (item.text !== undefined && item.text === text && item.visible)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByText(item.children[i], text)
            if (found)
                return found
        }
        return null
    }

    function test_hazardStripOnlyWhereTheSkinHasOne_data() {
        return [
            { tag: "eva", skin: "eva", strip: true },
            { tag: "industrial", skin: "industrial", strip: true },
            { tag: "cyberpunk", skin: "cyberpunk", strip: false },
            { tag: "steam", skin: "steam", strip: false },
        ]
    }

    function test_hazardStripOnlyWhereTheSkinHasOne(data) {
        useSkin(data.skin)
        const bar = createTemporaryObject(barComponent, host())
        let strip = null
        const column = bar.children[1]
        for (let i = 0; i < column.children.length; ++i)
            if (column.children[i].period === 9)
                strip = column.children[i]
        verify(strip)
        compare(strip.visible, data.strip)
    }

    function test_moduleCodeAndStateWord() {
        useSkin("precision")
        const bar = createTemporaryObject(barComponent, host(), { section: "history" })
        compare(bar.model.moduleCode, "OP.LOG")
        compare(bar.model.statusText, "CALIBRATED")
        bar.section = ""
        compare(bar.model.moduleCode, "SYS.OVERVIEW")
    }

    function test_scanRowAndLog() {
        useSkin("cyberpunk")
        const bar = createTemporaryObject(barComponent, host())
        const logButton = findChild(bar, "consoleStatusBar.logButton")
        verify(!findByText(bar, "RULE ENGINE INIT…"))

        bar.scanning = true
        bar.progress = { completedRules: 0, totalRules: 40, currentRuleTitle: "" }
        compare(bar.model.statusText, "SCAN 0/40 · SCANNING 0%")
        verify(findByText(bar, "RULE ENGINE INIT…"))
        verify(!logButton.visible)

        bar.progress = { completedRules: 0, totalRules: 40, currentRuleTitle: "npm" }
        bar.progress = { completedRules: 1, totalRules: 40, currentRuleTitle: "cargo" }
        verify(logButton.visible)
        verify(findByText(bar, "✓ npm"))
        mouseClick(logButton)
        verify(bar.showLog)
        mouseClick(logButton)
        verify(!bar.showLog)

        mouseClick(logButton)
        verify(bar.showLog)
        bar.scanning = false
        verify(!bar.showLog)
        compare(bar.model.completedRules.length, 0)
        verify(!logButton.visible)
    }

    function test_summaryOfTheLastOperation() {
        useSkin("eva")
        const bar = createTemporaryObject(barComponent, host())
        bar.lastOperation = { id: "a", bytes: 1500000, trashedCount: 3, restoredCount: 0 }
        compare(bar.model.status, ConsoleStatusModel.Summary)
        compare(bar.model.statusText, "OP TRASH 3 · 1.5M")
    }
}
