import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "SkinToolTip"
    when: windowShown
    width: 400
    height: 200

    Component {
        id: tipComponent
        Item {
            property alias tip: tip
            width: 200
            height: 40
            SkinToolTip {
                id: tip
                text: "<font color=red size=6><b>folder</b></font>"
            }
        }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
        compare(testCase.Skin.skin, skin)
    }

    function cleanup() {
        useSkin("classic")
    }

    function test_markupIsShownAsWritten_data() {
        return [{ tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" }, { tag: "steam", skin: "steam" }]
    }

    function test_markupIsShownAsWritten(data) {
        useSkin(data.skin)
        const holder = createTemporaryObject(tipComponent, host())
        verify(holder)
        const tip = holder.tip
        tip.delay = 0
        tip.visible = true
        tryVerify(function() { return tip.opened })
        const label = tip.contentItem
        compare(label.objectName, "skinToolTipText")
        compare(label.textFormat, Text.PlainText)
        compare(label.text, "<font color=red size=6><b>folder</b></font>")
        // Plain text keeps every character, so the line is as wide as the markup written out.
        verify(label.implicitWidth > 0)
        compare(String(label.color), String(holder.Skin.palette.label))
        tip.visible = false
    }
}
