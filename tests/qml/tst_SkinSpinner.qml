import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "SkinSpinner"
    when: windowShown
    width: 200
    height: 200

    Component {
        id: spinnerOnBackground
        Rectangle {
            property alias spinner: spinner
            width: 40
            height: 40
            color: "#808080"
            SkinSpinner {
                id: spinner
                anchors.centerIn: parent
                width: 30
                height: 30
                running: true
            }
        }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function initTestCase() {
        // The ring stands still, so the tail's dot is where its geometry puts it.
        testCase.Window.window.Skin.reduceMotion = true
    }

    // The centre of the ring's last, fully opaque dot, in the background's coordinates.
    function tailDot(spinner) {
        const diameter = Math.min(spinner.width, spinner.height)
        const dot = Math.max(2, diameter / 5)
        const reach = (diameter - dot) / 2
        const angle = 2 * Math.PI * 7 / 8
        return Qt.point(spinner.x + spinner.width / 2 + reach * Math.sin(angle),
                        spinner.y + spinner.height / 2 - reach * Math.cos(angle))
    }

    function sameColour(painted, wanted) {
        return Math.abs(painted.r - wanted.r) < 0.02 && Math.abs(painted.g - wanted.g) < 0.02
                && Math.abs(painted.b - wanted.b) < 0.02
    }

    function test_paintsItsColour_data() {
        return [
            { tag: "white on red", colour: "#ffffff" },
            { tag: "red", colour: "#ff3b30" },
            { tag: "blue accent", colour: "#007aff" },
        ]
    }

    function test_paintsItsColour(data) {
        const background = createTemporaryObject(spinnerOnBackground, host())
        background.spinner.color = data.colour
        waitForRendering(background)
        const point = tailDot(background.spinner)
        const image = grabImage(background)
        verify(sameColour(image.pixel(point.x, point.y), Qt.color(data.colour)),
               "painted " + image.pixel(point.x, point.y) + ", wanted " + data.colour)
    }

    function test_defaultIsTheSkinsAccent() {
        const background = createTemporaryObject(spinnerOnBackground, host())
        waitForRendering(background)
        const point = tailDot(background.spinner)
        verify(sameColour(grabImage(background).pixel(point.x, point.y), testCase.Window.window.Skin.palette.accent))
    }

    function test_stoppedPaintsNothing() {
        const background = createTemporaryObject(spinnerOnBackground, host())
        background.spinner.color = "#ff0000"
        background.spinner.running = false
        // The ring fades out; once gone only the background is left.
        const point = tailDot(background.spinner)
        tryVerify(function() { return sameColour(grabImage(background).pixel(point.x, point.y), Qt.color("#808080")) })
    }
}
