import QtQuick
import QtTest
import Corvane

// The sidebar's row, its classic scan card and the right-click catcher, by what they show
// and what they let through.
TestCase {
    id: testCase
    name: "ShellSidebarParts"
    when: windowShown
    width: 400
    height: 300

    Component {
        id: actionComponent
        ClassicSidebarScanAction {
            width: 216
            title: "开始扫描"
            subtitle: "检查可清理文件"
            isScanning: false
        }
    }

    Component {
        id: rowComponent
        SidebarRow {
            width: 190
            section: "clean"
            title: "清理清单"
            symbol: "rectangle.stack.badge.minus"
            code: "01"
            badge: -1
            selection: ""
        }
    }

    Component {
        id: catcherComponent
        Item {
            id: rowItem
            width: 200
            height: 40
            property int leftClicks: 0
            property int rightClicks: 0
            MouseArea {
                anchors.fill: parent
                onClicked: rowItem.leftClicks++
            }
            RightClickCatcher {
                anchors.fill: parent
                onRightClicked: rowItem.rightClicks++
            }
        }
    }

    SignalSpy {
        id: triggered
        signalName: "triggered"
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
    }

    function cleanup() {
        useSkin("classic")
        triggered.clear()
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    // --- Classic scan card

    function test_progressIsClampedAndAbsentIsEmpty_data() {
        return [
            { tag: "over", progress: 1.7, value: 1 },
            { tag: "under", progress: -0.2, value: 0 },
            { tag: "none", progress: null, value: 0 },
            { tag: "half", progress: 0.5, value: 0.5 },
        ]
    }

    function test_progressIsClampedAndAbsentIsEmpty(data) {
        const action = createTemporaryObject(actionComponent, host(), { isScanning: true, progress: data.progress })
        const bar = child(action, "sidebar.scan-action.progress")
        verify(bar.visible)
        compare(bar.fraction, data.value)
        compare(child(action, "sidebar.scan-action.symbol").name, "stop.circle")
    }

    function test_idleCardHasNoBarAndTheViewfinder() {
        const action = createTemporaryObject(actionComponent, host(), { progress: 0.4 })
        verify(!child(action, "sidebar.scan-action.progress").visible)
        compare(child(action, "sidebar.scan-action.symbol").name, "viewfinder")
        const button = child(action, "sidebar.scan-action")
        compare(button.Accessible.name, "开始扫描")
        compare(button.Accessible.description, "检查可清理文件")
        verify(button.height >= 62)
    }

    function test_longSubtitleWrapsAndGrows() {
        const action = createTemporaryObject(actionComponent, host(), {
            subtitle: "检查可清理文件，包括缓存、日志、开发者产物、大文件、重复文件与应用残留，逐项列出" })
        const subtitle = child(action, "sidebar.scan-action.subtitle")
        tryVerify(() => subtitle.lineCount > 1)
        verify(!subtitle.truncated)
        tryVerify(() => child(action, "sidebar.scan-action").height > 62)
    }

    function test_disabledCardIsFadedAndIgnoresPresses() {
        const action = createTemporaryObject(actionComponent, host(), { enabled: false })
        triggered.target = action
        const button = child(action, "sidebar.scan-action")
        compare(button.opacity, 0.45)
        mouseMove(button, button.width / 2, button.height / 2)
        compare(button.fillOpacity, 0)
        mouseClick(button)
        compare(triggered.count, 0)
    }

    // One element for assistive tools: the title and the subtitle speak only through the button.
    function test_cardIsOneElementForAssistiveTools() {
        const action = createTemporaryObject(actionComponent, host())
        verify(!child(action, "sidebar.scan-action").Accessible.ignored)
        for (const name of ["sidebar.scan-action.title", "sidebar.scan-action.subtitle"])
            verify(child(action, name).Accessible.ignored, name)
    }

    function test_cornersOutsideTheRoundedCardTakeNoClick() {
        const action = createTemporaryObject(actionComponent, host())
        triggered.target = action
        const button = child(action, "sidebar.scan-action")
        mouseClick(button, 1, 1)
        compare(triggered.count, 0)
        mouseClick(button, 13, 13)
        compare(triggered.count, 1)
    }

    function test_pressTriggersOnce() {
        const action = createTemporaryObject(actionComponent, host())
        triggered.target = action
        mouseClick(child(action, "sidebar.scan-action"))
        compare(triggered.count, 1)
    }

    Component {
        id: brandComponent
        SidebarBrandHeader {
            width: 216
        }
    }

    // The texts of an item's subtree, loaded plates included.
    function textsUnder(item) {
        let found = []
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.font !== undefined && c.text !== undefined)
                found.push(c)
            found = found.concat(textsUnder(c))
        }
        return found
    }

    // The brand plates are decoration: assistive tools pass over every text on them.
    function test_brandPlateTextsAreHiddenFromAssistiveTools_data() {
        return [{ tag: "cyberpunk", skin: "cyberpunk", texts: 2 }, { tag: "eva", skin: "eva", texts: 3 }]
    }

    function test_brandPlateTextsAreHiddenFromAssistiveTools(data) {
        useSkin(data.skin)
        const header = createTemporaryObject(brandComponent, host())
        tryVerify(() => textsUnder(header).length === data.texts)
        for (const text of textsUnder(header))
            verify(text.Accessible.ignored, text.text)
    }

    // --- Rows

    function test_rowLooksPerSkin_data() {
        return [
            { tag: "classic", skin: "classic", selection: "clean", code: false, own: "" },
            { tag: "cyberpunk selected", skin: "cyberpunk", selection: "clean", code: true, own: "cyberpunk" },
            { tag: "cyberpunk other", skin: "cyberpunk", selection: "trash", code: true, own: "" },
            { tag: "eva selected", skin: "eva", selection: "clean", code: true, own: "eva" },
            { tag: "steam selected", skin: "steam", selection: "clean", code: true, own: "" },
            { tag: "eva none", skin: "eva", selection: "", code: true, own: "" },
        ]
    }

    function test_rowLooksPerSkin(data) {
        useSkin(data.skin)
        const row = createTemporaryObject(rowComponent, host(), { selection: data.selection })
        compare(row.isCyberpunkSelected, data.own === "cyberpunk")
        compare(row.isEvaSelected, data.own === "eva")
        if (data.own === "cyberpunk") {
            compare(row.labelColor, Qt.color("black"))
            compare(row.codeColor, Qt.rgba(0, 0, 0, 0.75))
        } else if (data.skin === "cyberpunk") {
            compare(row.labelColor, Qt.rgba(1, 1, 1, 0.85))
        }
        if (data.skin === "eva")
            compare(row.codeColor, OverviewPalette.evaGreen)
        if (data.own === "eva")
            compare(row.labelColor, OverviewPalette.evaOrange)
        compare(row.sidePadding, data.skin === "cyberpunk" || data.skin === "eva" ? 5 : 0)
    }

    function test_badges() {
        const none = createTemporaryObject(rowComponent, host(), { badge: -1 })
        verify(!child(none, "sidebar.badge.clean").visible)
        const zero = createTemporaryObject(rowComponent, host(), { badge: 0 })
        verify(child(zero, "sidebar.badge.clean").visible)
        compare(child(zero, "sidebar.badgeText.clean").text, "0")
        const many = createTemporaryObject(rowComponent, host(), { badge: 1234 })
        verify(child(many, "sidebar.badge.clean").visible)
        compare(child(many, "sidebar.badgeText.clean").text, "1234")
    }

    // Code, symbol, title and badge stand 8 apart at whole pixels, centred on the line; the title
    // takes what the others leave and elides when the row is narrow.
    function test_rowPartsShareTheLine_data() {
        return [
            { tag: "classic", skin: "classic", badge: -1, width: 190 },
            { tag: "classic with a count", skin: "classic", badge: 1234, width: 190 },
            { tag: "eva with a count", skin: "eva", badge: 7, width: 190 },
            { tag: "cyberpunk, narrow", skin: "cyberpunk", badge: 99, width: 120 },
        ]
    }

    function test_rowPartsShareTheLine(data) {
        useSkin(data.skin)
        const row = createTemporaryObject(rowComponent, host(), { badge: data.badge, width: data.width })
        const code = child(row, "sidebar.code.clean")
        const symbol = child(row, "sidebar.symbol.clean")
        const title = child(row, "sidebar.title.clean")
        const badge = child(row, "sidebar.badge.clean")
        const content = symbol.parent
        compare(code.active, data.skin !== "classic")
        compare(content.x, row.sidePadding)
        compare(symbol.x, code.active ? Math.round(code.width + 8) : 0)
        compare(title.x, symbol.x + 24)
        if (badge.active) {
            compare(badge.x, Math.round(title.x + title.width + 8))
            verify(Math.abs(badge.x + badge.width - content.width) <= 0.5, badge.x + badge.width)
        } else {
            compare(title.x + title.width, content.width)
        }
        compare(title.width, Math.max(4, content.width - title.x - (badge.active ? badge.width + 8 : 0)))
        compare(title.truncated, data.width < 150)
        for (const part of [code, symbol, title, badge]) {
            if (!part.active && part !== symbol && part !== title)
                continue
            compare(part.x, Math.round(part.x))
            compare(part.y, Math.round((content.height - part.height) / 2))
        }
        compare(row.implicitHeight, Math.max(24, content.height + 2))
    }

    // --- Right clicks

    function test_rightClickIsCaughtLeftClickPassesMiddleIsSwallowed() {
        const item = createTemporaryObject(catcherComponent, host())
        mouseClick(item, 20, 20, Qt.RightButton)
        compare(item.rightClicks, 1)
        compare(item.leftClicks, 0)
        mouseClick(item, 20, 20, Qt.LeftButton)
        compare(item.leftClicks, 1)
        compare(item.rightClicks, 1)
        mouseClick(item, 20, 20, Qt.MiddleButton)
        compare(item.rightClicks, 1)
        compare(item.leftClicks, 1)
    }
}
