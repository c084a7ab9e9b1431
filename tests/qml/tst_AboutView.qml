import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "AboutView"
    when: windowShown
    width: 430
    height: 560

    Component {
        id: viewComponent
        AboutView {
            skin: "classic"
            width: 430
            height: 560
        }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    // The website button shrinks and darkens while pressed, its title with it, and both ease
    // in and out rather than jump.
    function test_websiteButtonEasesIntoItsPressedLook() {
        const view = createTemporaryObject(viewComponent, host())
        const website = findChild(view, "about.website")
        verify(website)
        const shade = () => website.background.fills[1].a
        compare(shade(), 0)
        compare(website.scale, 1)

        mousePress(website, website.width / 2, website.height / 2)
        verify(website.down)
        verify(shade() < 0.05, "the shade starts to grow rather than jump")
        tryVerify(() => Math.abs(shade() - 0.05) < 0.002)
        tryVerify(() => Math.abs(website.scale - 0.97) < 0.001)
        const title = findChild(website.contentItem, "about.websiteTitle")
        verify(title)
        const resting = view.actionForeground
        tryVerify(() => Math.abs(title.color.r - Math.max(0, resting.r - 0.05)) < 0.004
                        && Math.abs(title.color.b - Math.max(0, resting.b - 0.05)) < 0.004,
                  5000, "the title darkens with the button")

        mouseRelease(website, website.width / 2, website.height / 2)
        verify(shade() > 0, "the shade fades out rather than vanish")
        tryCompare(website, "scale", 1)
        tryVerify(() => shade() === 0)
        tryCompare(title, "color", resting)
    }
}
