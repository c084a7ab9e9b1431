import QtQuick
import QtQuick.Controls
import Corvane

// The embedded preview of one file: images (decoded here where that costs no more than the
// image provider's budget, else in the preview helper's child), the first page of a PDF and
// audio and video playing by themselves (both decoded in the helper's child, which sends the
// pictures), the start of a text file, else the file's symbol and facts. It fills the space
// its parent gives it and follows a new `url`. File content is only ever decoded or shown,
// never run.
Item {
    id: view

    // The file: a plain path or a file URL.
    property string url

    readonly property alias file: lookFile
    readonly property string kind: lookFile.kind

    objectName: "quickLookFileView"
    clip: true

    // Space on the sheet around the view, which no control there took: pauses or resumes the
    // audio or video playing here. False, and nothing done, for any other file.
    function togglePlayback(): bool {
        // Only the media preview below has this function; the lint knows the item as a QObject.
        const shown = content.item
        // qmllint disable type
        return shown !== null && typeof shown.togglePlayback === "function" && shown.togglePlayback()
        // qmllint enable type
    }

    QuickLookFile {
        id: lookFile
        path: view.url
    }

    // Picked anew whenever the file's kind changes.
    Loader {
        id: content
        objectName: "quickLookFileView.content"
        anchors.fill: parent
        sourceComponent: {
            switch (lookFile.kind) {
            case "image":
                return imagePreview
            case "pdf":
                return pdfPreview
            case "text":
                return textPreview
            case "audio":
            case "video":
                return mediaPreview
            default:
                return factsPreview
            }
        }
    }

    // Qt 6.4's Loader refuses bound components ("Cannot instantiate bound component outside its
    // creation context"), so these stay unbound and the lint cannot follow the ids they read.
    // qmllint disable unqualified
    Component {
        id: imagePreview
        Item {
            Image {
                id: picture
                objectName: "quickLookFileView.image"
                anchors.fill: parent
                anchors.margins: 12
                source: lookFile.source
                // Off the main thread: a large picture waits for the helper's child.
                asynchronous: true
                cache: false
                fillMode: Image.PreserveAspectFit
                // Decoded no larger than shown.
                sourceSize.width: Math.max(1, width * Screen.devicePixelRatio)
                sourceSize.height: Math.max(1, height * Screen.devicePixelRatio)
            }
            QuickLookFacts {
                anchors.fill: parent
                visible: picture.status === Image.Error
                file: lookFile
            }
        }
    }

    Component {
        id: pdfPreview
        Item {
            QuickLookPdfPage {
                id: page
                objectName: "quickLookFileView.pdf"
                anchors.fill: parent
                anchors.margins: 12
                path: lookFile.path
            }
            QuickLookFacts {
                anchors.fill: parent
                visible: page.status !== "ready"
                file: lookFile
            }
        }
    }

    Component {
        id: textPreview
        ScrollView {
            id: scroller
            contentWidth: availableWidth
            TextEdit {
                objectName: "quickLookFileView.text"
                width: scroller.availableWidth
                padding: 14
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                text: lookFile.textTruncated ? lookFile.textExcerpt + "\n…" : lookFile.textExcerpt
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.label
                selectionColor: SkinKit.fade(Skin.palette.accent, 0.35)
            }
        }
    }

    Component {
        id: mediaPreview
        Item {
            id: media

            readonly property bool shown: player.status !== "unavailable" && player.status !== "failed"

            // For the view's togglePlayback: false when no player shows.
            function togglePlayback(): bool {
                if (!media.shown)
                    return false
                player.togglePlayback()
                return true
            }

            // Plays by itself; Space or a click pauses and resumes, Tab reaches it.
            QuickLookMediaPlayer {
                id: player
                objectName: "quickLookFileView.media"
                anchors.fill: parent
                anchors.margins: 12
                anchors.bottomMargin: 12 + mediaFooter.height + 8
                path: lookFile.path
                visible: media.shown
                activeFocusOnTab: true
                Keys.onSpacePressed: event => {
                    player.togglePlayback()
                    event.accepted = true
                }
                TapHandler {
                    onTapped: {
                        player.forceActiveFocus(Qt.MouseFocusReason)
                        player.togglePlayback()
                    }
                }
                // Audio, and video while paused or ended: what a click does next.
                SkinSymbol {
                    objectName: "quickLookFileView.playState"
                    anchors.centerIn: parent
                    visible: player.status !== "loading" && (!player.hasVideo || player.status !== "playing")
                    name: player.status === "playing" ? "pause.circle" : "play.fill"
                    size: 56
                    color: player.hasVideo ? Skin.palette.fixed.white : Skin.palette.secondaryLabel
                }
                SkinFocusRing {
                    control: player
                }
            }
            Column {
                id: mediaFooter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                visible: media.shown
                spacing: 2
                Text {
                    objectName: "quickLookFileView.position"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: player.durationText.length > 0 ? player.positionText + " / " + player.durationText
                                                         : player.positionText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                Text {
                    objectName: "quickLookFileView.note"
                    width: parent.width
                    visible: player.note.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    text: player.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.tertiaryLabel
                }
            }
            QuickLookFacts {
                anchors.fill: parent
                visible: !media.shown
                file: lookFile
                reason: player.reason
            }
        }
    }

    Component {
        id: factsPreview
        QuickLookFacts {
            file: lookFile
        }
    }
    // qmllint enable unqualified
}
