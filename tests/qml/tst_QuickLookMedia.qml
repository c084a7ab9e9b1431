import QtQuick
import QtTest
import Corvane

// Audio and video in the preview on a system whose GStreamer has no element (ctest gives
// this file an empty plugin folder): the preview says in words that it cannot preview and
// which packages are missing, over the file's facts, and the process that shows it lives
// on. Nothing of the file is decoded in this process either way.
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
        const player = findChild(view, "quickLookFileView.media")
        verify(player, "the media preview")
        tryVerify(() => player.status !== "loading", 30000)
        compare(player.status, "unavailable")
        const facts = findChild(view, "quickLookFacts")
        verify(facts && facts.visible, "the file's facts stand for the preview")
        const reason = findChild(facts, "quickLookFacts.reason")
        verify(reason.visible, "the reason in words")
        verify(reason.text.startsWith("无法预览：GStreamer 缺少 playbin"), reason.text)
        verify(reason.text.indexOf("gstreamer1.0-plugins-base") >= 0, reason.text)
        verify(!player.visible && !findChild(view, "quickLookFileView.position").visible, "no player, no ▶")
        compare(findChild(facts, "quickLookFacts.facts").text, view.file.factsText)
    }
}
