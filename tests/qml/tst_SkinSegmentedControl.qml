import QtQuick
import QtTest
import Corvane

KeysTestCase {
    id: testCase
    name: "SkinSegmentedControl"
    when: windowShown
    width: 500
    height: 200

    Component {
        id: controlComponent
        SkinSegmentedControl {
            width: 300
            label: "范围"
            options: ["A", "B", "C"]
            selection: "B"
        }
    }

    SignalSpy {
        id: activations
        signalName: "activated"
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
    }

    function cleanup() {
        useSkin("classic")
        testCase.Window.window.Skin.reduceMotion = false
        activations.clear()
    }

    function make(properties) {
        const control = createTemporaryObject(controlComponent, host(), properties || {})
        verify(control)
        activations.target = control
        control.forceActiveFocus()
        verify(control.activeFocus)
        return control
    }

    function segment(control, index) {
        return findChild(control, "segment" + index)
    }

    // Keys pressed one after another on A, B, C with B chosen, and the choice after each.
    function test_arrowKeysMoveWithoutWrapping_data() {
        return [
            { tag: "right, right, left, left", skin: "cyberpunk", keys: [Qt.Key_Right, Qt.Key_Right, Qt.Key_Left, Qt.Key_Left],
              after: ["C", "C", "B", "A"], activated: 3 },
            { tag: "left past the first", skin: "eva", keys: [Qt.Key_Left, Qt.Key_Left, Qt.Key_Left],
              after: ["A", "A", "A"], activated: 1 },
            { tag: "up, down, home and end do nothing", skin: "precision", keys: [Qt.Key_Up, Qt.Key_Down, Qt.Key_Home, Qt.Key_End],
              after: ["B", "B", "B", "B"], activated: 0 },
            { tag: "classic picker", skin: "classic", keys: [Qt.Key_Right, Qt.Key_Left],
              after: ["C", "B"], activated: 2 },
        ]
    }

    function test_arrowKeysMoveWithoutWrapping(data) {
        useSkin(data.skin)
        const control = make()
        for (let i = 0; i < data.keys.length; ++i) {
            pressOn(control, data.keys[i])
            compare(control.selection, data.after[i], "after key " + i)
        }
        compare(activations.count, data.activated)
    }

    function test_noChosenOptionIgnoresArrows() {
        useSkin("steam")
        const control = make({ selection: "Z" })
        compare(control.selectedIndex, -1)
        pressOn(control, Qt.Key_Right)
        pressOn(control, Qt.Key_Left)
        compare(control.selection, "Z")
        compare(activations.count, 0)
        for (let i = 0; i < 3; ++i)
            verify(!segment(control, i).chosen)
    }

    function test_firstEqualOptionCounts() {
        useSkin("industrial")
        const control = make({ options: ["A", "B", "A"], selection: "A" })
        compare(control.selectedIndex, 0)
        pressOn(control, Qt.Key_Right)
        compare(control.selection, "B")
    }

    function test_clickChoosesASegment() {
        useSkin("industrial")
        const control = make()
        mouseClick(segment(control, 2))
        compare(control.selection, "C")
        compare(activations.count, 1)
        compare(activations.signalArguments[0][0], "C")
        verify(segment(control, 2).chosen)
        verify(!segment(control, 1).chosen)
        // Clicking the chosen segment again writes it again.
        mouseClick(segment(control, 2))
        compare(activations.count, 2)
    }

    function test_cutCornersMissClicks() {
        useSkin("resonance") // 7-pt cut, limited to half the segment height
        const control = make()
        const first = segment(control, 0)
        mouseClick(first, 1, 1) // inside the cut-off top-left corner
        compare(control.selection, "B")
        mouseClick(first, first.width / 2, first.height / 2)
        compare(control.selection, "A")
    }

    function test_callerWritesRedrawTheChoice() {
        useSkin("cyberpunk")
        const control = make()
        control.selection = "C"
        verify(segment(control, 2).chosen)
        compare(activations.count, 0) // only the user's choices are reported
    }

    function test_chosenLookFadesUnlessMotionIsReduced() {
        useSkin("eva")
        testCase.Window.window.Skin.reduceMotion = true
        const control = make()
        pressOn(control, Qt.Key_Right)
        const look = findChild(segment(control, 2), "chosenLook")
        compare(look.opacity, 1) // at once
        compare(findChild(segment(control, 1), "chosenLook").opacity, 0)

        testCase.Window.window.Skin.reduceMotion = false
        pressOn(control, Qt.Key_Left)
        const fading = findChild(segment(control, 1), "chosenLook")
        verify(fading.opacity < 1) // still on its way in
        tryCompare(fading, "opacity", 1)
    }

    // The title's colour changes with the chosen look, not ahead of it.
    function test_chosenTitleColourFollowsTheFade() {
        useSkin("eva")
        const control = make()
        const title = findChild(segment(control, 0), "segmentTitle")
        const chosen = testCase.Skin.palette.segmentSelectedText
        const resting = title.color
        verify(!Qt.colorEqual(resting, chosen))
        pressOn(control, Qt.Key_Left)
        verify(segment(control, 0).chosen)
        verify(!Qt.colorEqual(title.color, chosen), "the colour eases in with the chosen look")
        tryVerify(() => Qt.colorEqual(title.color, chosen))

        testCase.Window.window.Skin.reduceMotion = true
        pressOn(control, Qt.Key_Right)
        compare(String(title.color), String(resting)) // at once
    }

    function test_rulerOnlyUnderPrecision_data() {
        return [
            { tag: "precision", skin: "precision", ruler: true },
            { tag: "steam", skin: "steam", ruler: false },
            { tag: "classic", skin: "classic", ruler: false },
        ]
    }

    function test_rulerOnlyUnderPrecision(data) {
        useSkin(data.skin)
        const control = make({ options: ["A", "B"] })
        const ruler = findChild(control, "segmentRuler")
        compare(ruler.visible, data.ruler)
        compare(ruler.count, 25) // whatever the number of options
    }

    function test_longTitlesWrapAndGrow() {
        useSkin("cyberpunk")
        const control = make({ options: ["A", "B"], titleFor: option => option === "A"
                                  ? "一个很长很长的标题会换到下一行继续显示" : "短" })
        const wrapped = segment(control, 0)
        const brief = segment(control, 1)
        verify(wrapped.height > brief.height)
        compare(brief.height, 30) // at least 26 plus 2 above and below
        verify(control.implicitHeight >= wrapped.height + 6)
        compare(wrapped.width, brief.width) // segments share the width
    }

    function test_accessibility() {
        useSkin("eva")
        const control = make()
        compare(control.Accessible.name, "范围")
        compare(segment(control, 1).Accessible.name, "B")
        verify(segment(control, 1).Accessible.selected)
        verify(!segment(control, 0).Accessible.selected)
    }
}
