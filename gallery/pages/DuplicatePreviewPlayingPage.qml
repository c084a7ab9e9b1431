import QtQuick
import Corvane
import CorvaneTestKit

// The preview sheet of a duplicate video, playing: the helper's child sends the frames. The
// picture is taken once a frame shows.
Item {
    id: root

    // The gallery takes the picture once this holds.
    property bool galleryReady: false

    function findPlayer() {
        const stack = [sheet.preview]
        while (stack.length > 0) {
            const item = stack.pop()
            if (item.objectName === "quickLookFileView.media")
                return item
            for (let i = 0; i < item.children.length; ++i)
                stack.push(item.children[i])
        }
        return null
    }

    implicitHeight: 600

    ShellPreview {
        id: preview
    }

    ThemedPageBackground {
        anchors.fill: parent
    }

    DuplicateFilePreviewSheet {
        id: sheet
        x: (root.width - width) / 2
        y: 20
        url: preview.sampleFile("preview-clip.ogv")
    }

    Timer {
        interval: 50
        running: !root.galleryReady
        repeat: true
        onTriggered: {
            const player = root.findPlayer()
            root.galleryReady = player !== null && player.status === "playing" && player.hasFrame
                                && player.positionMs > 0
        }
    }
}
