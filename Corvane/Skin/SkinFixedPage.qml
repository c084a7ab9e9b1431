import QtQuick
import Corvane

// The frame of a page that fills the window without scrolling (its lists scroll inside):
// the skin's page background and a frame set in by the page margin, with the title size,
// from the skin's record (Skin.style.page). Pages fill the frame; sheets and dialogs go over
// the whole page through `overlays`.
Item {
    id: page

    property real margin: Skin.style.page.margin
    property bool showsHazard: true
    // For the page's title in its header.
    property int titleSize: Skin.style.page.titleSize
    property alias frame: frame
    default property alias content: frame.data
    property alias overlays: overlayLayer.data

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: page.showsHazard
    }

    Item {
        id: frame
        anchors.fill: parent
        anchors.margins: page.margin
    }

    Item {
        id: overlayLayer
        anchors.fill: parent
    }
}
