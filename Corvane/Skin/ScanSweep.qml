import QtQuick
import Corvane

// A faint band that glides from above the top edge to below the bottom edge in 7 s and
// starts again, while shown; nothing at all when motion is reduced. It does not clip itself.
Item {
    id: sweep

    property color color: Skin.palette.accent
    // Runs only while the sweep is shown in a shown window.
    readonly property bool running: visible && !Skin.reduceMotion && Window.window !== null && Window.window.visible

    enabled: false

    Rectangle {
        id: band
        visible: !Skin.reduceMotion
        width: sweep.width
        height: 120
        y: -120
        gradient: Gradient {
            GradientStop { position: 0.0; color: SkinKit.fade(sweep.color, 0) }
            GradientStop { position: 0.5; color: SkinKit.fade(sweep.color, 0.07) }
            GradientStop { position: 1.0; color: SkinKit.fade(sweep.color, 0) }
        }

        NumberAnimation on y {
            id: travel
            from: -120
            to: sweep.height
            duration: 7000
            loops: Animation.Infinite
            easing.type: Easing.Linear
            running: sweep.running
        }
    }

    onRunningChanged: {
        if (!running)
            band.y = -120
    }
    onHeightChanged: {
        if (travel.running)
            travel.restart()
    }
}
