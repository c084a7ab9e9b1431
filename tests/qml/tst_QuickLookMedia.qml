import QtQuick
import QtTest
import Corvane

// Audio and video in the preview on a system whose GStreamer has no element (ctest gives
// this file an empty plugin folder): the preview shows the file's facts, the "cannot
// preview" state, and the process that shows it lives on. With the elements the helper
// draws a frame; nothing of the file is decoded in this process either way.
TestCase {
    id: testCase
    name: "QuickLookMedia"
    when: windowShown
    width: 500
    height: 400

    Component {
        id: viewComponent
        QuickLookFileView {
            anchors.fill: parent
        }
    }

    function test_withoutGStreamerElementsTheFactsShow_data() {
        return [
            { tag: "mp4 video", file: "clip.mp4", kind: "video" },
            { tag: "ogg video", file: "clip.ogv", kind: "video" },
            { tag: "ogg audio", file: "tone.ogg", kind: "audio" },
        ]
    }

    function test_withoutGStreamerElementsTheFactsShow(data) {
        const url = Qt.resolvedUrl("../fixtures/media/" + data.file)
        const view = createTemporaryObject(viewComponent, testCase.Window.window.contentItem, { url: String(url) })
        compare(view.kind, data.kind)
        const poster = findChild(view, "quickLookFileView.media")
        verify(poster, "the media preview")
        tryVerify(() => poster.status !== "loading", 30000)
        compare(poster.status, "unavailable")
        const facts = findChild(view, "quickLookFacts")
        verify(facts && facts.visible, "the file's facts stand for the preview")
        verify(!findChild(view, "quickLookFileView.duration").visible)
        compare(findChild(facts, "quickLookFacts.facts").text, view.file.factsText)
    }
}
