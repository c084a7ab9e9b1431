import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "ConsoleSheetChrome"
    when: windowShown
    width: 500
    height: 400

    Component {
        id: chromeComponent
        ConsoleSheetChrome {
            id: chrome
            property int clicks: 0
            width: 300
            height: 200
            contentItem: Item {
                SkinButton {
                    objectName: "cornerButton"
                    x: 2
                    y: 2
                    text: "关闭"
                    onClicked: chrome.clicks++
                }
            }
        }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
    }

    function cleanup() {
        useSkin("classic")
    }

    function backdrop(chrome) {
        return findChild(chrome.background, "themedPageBackground")
    }

    function test_chromePerSkin_data() {
        return [
            { tag: "classic", skin: "classic", hazard: true, console: false },
            { tag: "eva", skin: "eva", hazard: true, console: true },
            { tag: "resonance", skin: "resonance", hazard: false, console: true },
        ]
    }

    function test_chromePerSkin(data) {
        useSkin(data.skin)
        const chrome = createTemporaryObject(chromeComponent, host(), { showsHazard: data.hazard })
        compare(findChild(chrome, "sheetBrackets").visible, data.console)
        compare(findChild(chrome.background, "sheetPanel").visible, !data.console)
        compare(backdrop(chrome).visible, data.console)
        // The hazard choice goes to the backdrop unchanged.
        compare(backdrop(chrome).showsHazard, data.hazard)
        const brackets = findChild(chrome, "sheetBrackets")
        compare(brackets.inset, 7)
        compare(brackets.lineWidth, 1.2)
        // The content is not padded or resized.
        compare(chrome.contentItem.width, chrome.width)
        compare(chrome.contentItem.x, 0)
    }

    function test_switchingSkinSwitchesAtOnce() {
        useSkin("eva")
        const chrome = createTemporaryObject(chromeComponent, host())
        verify(findChild(chrome, "sheetBrackets").visible)
        useSkin("classic")
        verify(!findChild(chrome, "sheetBrackets").visible)
        compare(findChild(chrome.background, "sheetPanel").color, chrome.Skin.palette.panelBackground)
    }

    function test_buttonsUnderABracketStayClickable() {
        useSkin("cyberpunk")
        const chrome = createTemporaryObject(chromeComponent, host())
        const button = findChild(chrome, "cornerButton")
        mouseClick(button, 6, 6) // right on the top-left bracket
        compare(chrome.clicks, 1)
    }
}
