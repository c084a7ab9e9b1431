import QtQuick
import QtTest
import Corvane
import CorvaneTest

// Audio and video play in the preview by themselves, decoded in the helper's child: Space on
// the focused view and a click pause and resume, the position and the length show, and the
// child goes with the file and the view.
KeysTestCase {
    id: testCase
    name: "QuickLookPlayback"
    when: windowShown
    width: 500
    height: 400

    Component {
        id: viewComponent
        QuickLookFileView {
            anchors.fill: parent
        }
    }

    function test_spaceAndAClickPauseAndResume() {
        const path = TestMedia.clip("ogv", 30)
        verify(path.length > 0, "the clip")
        const view = createTemporaryObject(viewComponent, testCase.Window.window.contentItem, { url: path })
        compare(view.kind, "video")
        const player = findChild(view, "quickLookFileView.media")
        verify(player, "the player")
        tryCompare(player, "status", "playing", 30000)
        tryVerify(() => player.positionMs > 0, 30000)
        const position = findChild(view, "quickLookFileView.position")
        verify(position.visible)
        verify(position.text.endsWith(" / 0:30"), position.text)
        verify(!findChild(view, "quickLookFacts").visible)

        // From the keyboard: Tab brings the focus, which the view shows, and Space toggles.
        // Nothing in the window holds the focus yet: Tab is for the window.
        pressOn(testCase.Window.window, Qt.Key_Tab)
        tryVerify(() => player.activeFocus)
        tryVerify(() => findChild(player, "skinFocusRing").visible)
        pressOn(player, Qt.Key_Space)
        tryCompare(player, "status", "paused", 30000)
        verify(findChild(view, "quickLookFileView.playState").visible, "the play symbol over the paused frame")
        pressOn(player, Qt.Key_Space)
        tryCompare(player, "status", "playing", 30000)

        // A click does the same.
        mouseClick(player)
        tryCompare(player, "status", "paused", 30000)
        mouseClick(player)
        tryCompare(player, "status", "playing", 30000)
        compare(TestMedia.helperChildren(), 1)

        view.destroy()
        tryVerify(() => TestMedia.helperChildren() === 0, 10000)
    }

    function cleanup() {
        TestMedia.stopSoundServer()
    }

    // The keys on the player: Tab from the window, where nothing holds the focus.
    function focusPlayer(player) {
        if (!player.activeFocus)
            pressOn(testCase.Window.window, Qt.Key_Tab)
        tryVerify(() => player.activeFocus)
    }

    // Paused, or played to its end, then another clip or the same view shown again: it plays
    // by itself, and the first Space pauses it, the sound stream corked.
    function test_theFirstSpaceAfterAnotherFileOrShowingPauses_data() {
        return [
            { tag: "another file after a pause", seconds: 30, toItsEnd: false, shownAgain: false },
            { tag: "another file after the end", seconds: 3, toItsEnd: true, shownAgain: false },
            { tag: "shown again after a pause", seconds: 30, toItsEnd: false, shownAgain: true },
            { tag: "shown again after the end", seconds: 3, toItsEnd: true, shownAgain: true },
        ]
    }

    function test_theFirstSpaceAfterAnotherFileOrShowingPauses(data) {
        verify(TestMedia.startSoundServer(), "pulseaudio (script/bootstrap installs it)")
        const first = TestMedia.clip("webm", data.seconds)
        const next = TestMedia.clip("ogv", 30)
        verify(first.length > 0 && next.length > 0, "the clips")
        const view = createTemporaryObject(viewComponent, testCase.Window.window.contentItem, { url: first })
        const player = findChild(view, "quickLookFileView.media")
        verify(player, "the player")
        if (data.toItsEnd) {
            tryCompare(player, "status", "ended", 30000)
        } else {
            tryCompare(player, "status", "playing", 30000)
            focusPlayer(player)
            pressOn(player, Qt.Key_Space)
            tryCompare(player, "status", "paused", 30000)
        }

        if (data.shownAgain) {
            view.visible = false
            compare(player.status, "loading")
            view.visible = true
        } else {
            view.url = next
        }
        // The same player shows it.
        compare(findChild(view, "quickLookFileView.media"), player)
        tryCompare(player, "status", "playing", 30000)
        tryVerify(() => String(TestMedia.soundStreamsCorked()) === "false", 30000, "one stream, playing")
        focusPlayer(player)
        pressOn(player, Qt.Key_Space)
        tryCompare(player, "status", "paused", 30000)
        tryVerify(() => String(TestMedia.soundStreamsCorked()) === "true", 30000, "the stream corked")
        compare(TestMedia.helperChildren(), 1)
    }

    function test_anotherFilePlaysInsteadOfTheFirst() {
        const video = TestMedia.clip("ogv", 30)
        const audio = TestMedia.clip("ogg", 30)
        verify(video.length > 0 && audio.length > 0, "the clips")
        const view = createTemporaryObject(viewComponent, testCase.Window.window.contentItem, { url: video })
        const player = findChild(view, "quickLookFileView.media")
        tryCompare(player, "status", "playing", 30000)
        verify(player.hasVideo)
        view.url = audio
        compare(view.kind, "audio")
        const sound = findChild(view, "quickLookFileView.media")
        tryCompare(sound, "status", "playing", 30000)
        verify(!sound.hasVideo)
        verify(findChild(view, "quickLookFileView.playState").visible, "audio shows what a click does")
        compare(TestMedia.helperChildren(), 1)
        // A file of another kind: nothing plays.
        view.url = Qt.resolvedUrl("tst_QuickLookPlayback.qml").toString()
        compare(view.kind, "text")
        tryVerify(() => TestMedia.helperChildren() === 0, 10000)
    }
}
