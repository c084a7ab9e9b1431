import QtQuick
import Corvane
import CorvaneTestKit

// The preview sheet of one duplicate: a picture drawn here and saved into the preview's
// temporary folder, then shown by the sheet.
Item {
    id: root

    implicitHeight: 600

    ShellPreview {
        id: preview
    }

    ThemedPageBackground {
        anchors.fill: parent
    }

    Rectangle {
        id: artwork
        width: 480
        height: 320
        visible: sheet.url.length === 0
        gradient: Gradient {
            GradientStop { position: 0; color: "#2b6cb0" }
            GradientStop { position: 1; color: "#d53f8c" }
        }
        Text {
            anchors.centerIn: parent
            text: "hero-render.png"
            font.family: Fonts.sans
            font.pixelSize: 30
            font.bold: true
            color: "white"
        }
    }

    DuplicateFilePreviewSheet {
        id: sheet
        x: (root.width - width) / 2
        y: 20
        url: ""
    }

    // The picture can be grabbed once the window shows.
    Timer {
        id: grabber
        interval: 10
        running: true
        repeat: true
        onTriggered: {
            const started = artwork.grabToImage(result => {
                const path = preview.folder + "/hero-render.png"
                if (result.saveToFile(path))
                    sheet.url = path
            })
            if (started)
                stop()
        }
    }
}
