import QtQuick
import Corvane
import CorvaneTestKit

// The preview sheet of a video file that does not play (its bytes are no video): the helper's
// child fails, and the preview says so over the file's facts. The picture is taken then.
Item {
    id: root

    // The gallery takes the picture once this holds.
    property bool galleryReady: false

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
        url: preview.writeHomeFile("Videos/broken.ogv", 4096) ? preview.home + "/Videos/broken.ogv" : ""
    }

    Timer {
        interval: 50
        running: !root.galleryReady
        repeat: true
        onTriggered: {
            const facts = root.findFacts(sheet.preview)
            root.galleryReady = facts !== null && facts.visible && facts.reason.length > 0
        }
    }

    function findFacts(item) {
        if (item.objectName === "quickLookFacts")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = root.findFacts(item.children[i])
            if (found)
                return found
        }
        return null
    }
}
