import QtQuick
import Corvane

// The about window at the size it opens with.
Item {
    implicitHeight: AboutInfo.windowHeight(view.contentHeight)

    AboutView {
        id: view
        anchors.fill: parent
        skin: Skin.skin
    }
}
