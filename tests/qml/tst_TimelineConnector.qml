import QtQuick
import QtTest
import Corvane

// A step's connector under reduced motion fills and empties at once when its step is done or
// undone, so a picture or a screen reader's user never meets it half-way.
TestCase {
    id: testCase
    name: "TimelineConnector"
    when: windowShown
    width: 100
    height: 200

    Component {
        id: connectorComponent
        TimelineConnector {
            width: 21
            height: 120
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.reduceMotion = false
    }

    function test_reducedMotionFillsAtOnce() {
        testCase.Window.window.Skin.reduceMotion = true
        const connector = createTemporaryObject(connectorComponent, testCase)
        const fill = findChild(connector, "timelineConnector.fill")
        compare(fill.height, 0)
        connector.done = true
        compare(fill.height, connector.height)
        connector.done = false
        compare(fill.height, 0)
    }
}
