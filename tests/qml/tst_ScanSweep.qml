import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "ScanSweep"
    when: windowShown
    width: 400
    height: 300

    Component {
        id: sweepComponent
        ScanSweep { width: 300; height: 600 }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function cleanup() {
        testCase.Window.window.Skin.reduceMotion = false
    }

    function band(sweep) {
        return sweep.children[0]
    }

    function test_runsWhileShown() {
        const sweep = createTemporaryObject(sweepComponent, host())
        verify(sweep.running)
        verify(band(sweep).visible)
        compare(band(sweep).height, 120)
        // The band travels from just above the top edge to just below the bottom one.
        tryVerify(() => sweep.bandY > -120)
        verify(sweep.bandY < 600)
    }

    function test_reduceMotionDrawsNothingAndStops() {
        const sweep = createTemporaryObject(sweepComponent, host())
        verify(sweep.running)
        testCase.Window.window.Skin.reduceMotion = true
        verify(!sweep.running)
        verify(!band(sweep).visible)
        compare(sweep.bandY, -120)
    }

    function test_hiddenSweepPausesAndRestartsAtTheTop() {
        const sweep = createTemporaryObject(sweepComponent, host())
        tryVerify(() => sweep.bandY > -100)
        sweep.visible = false
        verify(!sweep.running)
        compare(sweep.bandY, -120)
        sweep.visible = true
        verify(sweep.running)
        verify(sweep.bandY < -100)
    }

    function test_aHiddenParentPausesItToo() {
        const parent = createTemporaryQmlObject("import QtQuick; Item { width: 300; height: 300 }", host())
        const sweep = createTemporaryObject(sweepComponent, parent)
        verify(sweep.running)
        parent.visible = false
        verify(!sweep.running)
    }

    function test_stillPositionForPictures() {
        const sweep = createTemporaryObject(sweepComponent, host(), { stillPosition: 0.5 })
        verify(!sweep.running)
        compare(sweep.bandY, -120 + 0.5 * 720)
    }

    function test_bandIsFaintInItsMiddle() {
        const sweep = createTemporaryObject(sweepComponent, host(), { color: Qt.rgba(1, 0, 0, 1) })
        const stops = band(sweep).gradient.stops
        compare(stops.length, 3)
        fuzzyCompare(stops[1].color.a, 0.07, 0.005)
        compare(stops[0].color.a, 0)
        compare(stops[2].color.a, 0)
    }
}
