import QtQuick
import QtTest
import Corvane
import CorvaneTest
import CorvaneTestKit

// Both preview sheets opened on a clip, in a classic and a console skin: the clip plays by
// itself, and Space pauses and resumes it from the moment the sheet opens, before anything
// has been tabbed to; a click does the same. Once Tab puts the focus on a button, Space is
// that button's and the playback stays as it is.
KeysTestCase {
    id: testCase
    name: "PreviewSheetsPlayback"
    when: windowShown
    width: 1000
    height: 760

    Component {
        id: duplicatesPage
        Item {
            id: holder
            anchors.fill: parent
            property alias view: view
            ShellPreview {
                id: shellPreview
                content: "duplicates"
            }
            DuplicateFilesView {
                id: view
                anchors.fill: parent
                settings: shellPreview.shell.settings
                duplicateFiles: shellPreview.shell.duplicateFiles
            }
        }
    }

    Component {
        id: mailPage
        Item {
            id: holder
            anchors.fill: parent
            property alias view: view
            property alias mail: mail
            MailAttachmentsPreview {
                id: mail
                state: "list"
            }
            MailAttachmentsView {
                id: view
                anchors.fill: parent
                pageModel: mail.model
                cleanController: null
                scansOnAppear: false
            }
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
        TestMedia.stopSoundServer()
    }

    function findNamed(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    // Opens the sheet on the first of the clips as its page does (the duplicates row's preview
    // button, Return on a Mail row) and gives the sheet and the opener of the file manager.
    function openDuplicates(clips) {
        const holder = createTemporaryObject(duplicatesPage, testCase.Window.window.contentItem)
        holder.view.preview(clips[0])
        tryCompare(holder.view.previewSheet, "opened", true)
        return { sheet: holder.view.previewSheet.content, reveal: "duplicatePreviewSheet.reveal" }
    }

    // Also gives `show`, which puts another of the clips in the open sheet.
    function openMail(clips) {
        const holder = createTemporaryObject(mailPage, testCase.Window.window.contentItem)
        holder.mail.files = clips
        const rowOf = clip => {
            const name = clip.split("/").pop()
            for (let i = 0; findChild(holder.view, "mailAttachmentsView.row." + i); ++i) {
                const candidate = findChild(holder.view, "mailAttachmentsView.row." + i)
                if (candidate.name === name)
                    return candidate
            }
            return null
        }
        const row = rowOf(clips[0])
        verify(row, "the clip's row")
        row.forceActiveFocus(Qt.TabFocusReason)
        pressOn(row, Qt.Key_Return)
        tryCompare(holder.view.previewPopup, "opened", true)
        return {
            sheet: holder.view.previewPopup.contentItem,
            reveal: "mailAttachmentPreviewSheet.reveal",
            show: clip => {
                const other = rowOf(clip)
                verify(other, "the next clip's row")
                holder.view.presenter.showPreview(other.attachmentId)
                tryCompare(holder.view.previewPopup.contentItem, "path", clip)
            }
        }
    }

    function test_spaceOnOpeningPausesAndResumes_data() {
        return [
            { tag: "duplicates, classic", open: openDuplicates, skin: "classic" },
            { tag: "duplicates, eva", open: openDuplicates, skin: "eva" },
            { tag: "mail, classic", open: openMail, skin: "classic" },
            { tag: "mail, eva", open: openMail, skin: "eva" },
        ]
    }

    function test_spaceOnOpeningPausesAndResumes(data) {
        const clip = TestMedia.clip("ogv", 30)
        verify(clip.length > 0, "the clip")
        testCase.Window.window.Skin.skin = data.skin
        TestDesktop.clear()
        const opened = data.open([clip])
        const sheet = opened.sheet
        const player = findNamed(sheet, "quickLookFileView.media")
        tryCompare(player, "status", "playing", 30000)
        verify(!player.activeFocus, "the player was not tabbed to")

        // The sheet holds the keys as it opens: Space is the preview's.
        pressOn(sheet, Qt.Key_Space)
        tryCompare(player, "status", "paused", 30000)
        pressOn(sheet, Qt.Key_Space)
        tryCompare(player, "status", "playing", 30000)

        // A click does the same.
        mouseClick(player)
        tryCompare(player, "status", "paused", 30000)
        mouseClick(player)
        tryCompare(player, "status", "playing", 30000)

        // Tab reaches the buttons; Space on one is that button's.
        const reveal = findNamed(sheet, opened.reveal)
        for (let i = 0; i < 8 && !reveal.activeFocus; ++i)
            pressOn(testCase.Window.window.activeFocusItem, Qt.Key_Tab)
        pressOn(reveal, Qt.Key_Space)
        tryCompare(TestDesktop, "revealed", [clip])
        wait(300)
        compare(player.status, "playing")
        compare(TestMedia.helperChildren(), 1)
    }

    // Paused, or played to its end, then the next attachment in the open sheet: it plays by
    // itself, and the first Space on the sheet pauses it, the sound stream corked. (The
    // duplicates sheet builds its content anew for every file it shows.)
    function test_theFirstSpaceOnTheNextAttachmentPauses_data() {
        return [
            { tag: "classic, after a pause", skin: "classic", seconds: 30, toItsEnd: false },
            { tag: "classic, after the end", skin: "classic", seconds: 3, toItsEnd: true },
            { tag: "eva, after a pause", skin: "eva", seconds: 30, toItsEnd: false },
            { tag: "eva, after the end", skin: "eva", seconds: 3, toItsEnd: true },
        ]
    }

    function test_theFirstSpaceOnTheNextAttachmentPauses(data) {
        verify(TestMedia.startSoundServer(), "pulseaudio (script/bootstrap installs it)")
        const first = TestMedia.clip("webm", data.seconds)
        const next = TestMedia.clip("ogv", 30)
        verify(first.length > 0 && next.length > 0, "the clips")
        testCase.Window.window.Skin.skin = data.skin
        const opened = openMail([first, next])
        const player = findNamed(opened.sheet, "quickLookFileView.media")
        if (data.toItsEnd) {
            tryCompare(player, "status", "ended", 30000)
        } else {
            tryCompare(player, "status", "playing", 30000)
            pressOn(opened.sheet, Qt.Key_Space)
            tryCompare(player, "status", "paused", 30000)
        }

        opened.show(next)
        compare(findNamed(opened.sheet, "quickLookFileView.media"), player, "the same player shows it")
        tryCompare(player, "status", "playing", 30000)
        tryVerify(() => String(TestMedia.soundStreamsCorked()) === "false", 30000, "one stream, playing")
        pressOn(opened.sheet, Qt.Key_Space)
        tryCompare(player, "status", "paused", 30000)
        tryVerify(() => String(TestMedia.soundStreamsCorked()) === "true", 30000, "the stream corked")
        compare(TestMedia.helperChildren(), 1)
    }
}
