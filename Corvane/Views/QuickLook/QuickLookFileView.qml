import QtQuick
import QtQuick.Controls
import Corvane

// The embedded preview of one file: images (decoded at most at the view's size), the first
// page of a PDF, the start of a text file, a frame and the length of audio and video (both
// read in a child), else the file's symbol and facts. It fills the space its parent gives it
// and follows a new `url`. File content is only ever decoded or shown, never run.
Item {
    id: view

    // The file: a plain path or a file URL.
    property string url

    readonly property alias file: lookFile
    readonly property string kind: lookFile.kind

    objectName: "quickLookFileView"
    clip: true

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
                // Small pictures are decoded at once, large ones off the main thread.
                asynchronous: lookFile.size > 2 * 1024 * 1024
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
                font.pixelSize: Skin.style.size.body
                color: Skin.palette.label
                selectionColor: SkinKit.fade(Skin.palette.accent, 0.35)
            }
        }
    }

    Component {
        id: mediaPreview
        Item {
            QuickLookMediaPoster {
                id: poster
                objectName: "quickLookFileView.media"
                anchors.fill: parent
                anchors.margins: 12
                anchors.bottomMargin: 36
                path: lookFile.path
            }
            SkinSymbol {
                anchors.centerIn: parent
                visible: poster.status === "ready" && !poster.hasVideo
                name: lookFile.symbol
                size: 56
                color: Skin.palette.secondaryLabel
            }
            Text {
                objectName: "quickLookFileView.duration"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                visible: poster.status === "ready"
                text: poster.durationText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.footnote
                color: Skin.palette.secondaryLabel
            }
            QuickLookFacts {
                anchors.fill: parent
                visible: poster.status !== "ready"
                file: lookFile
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
