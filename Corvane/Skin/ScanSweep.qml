import QtQuick
import Corvane

// A faint band that glides from above the top edge to below the bottom edge in 7 s and
// starts again, while shown; nothing at all when motion is reduced. It does not clip itself.
// The animation runs only while the sweep is visible in a shown, unminimised window, so a
// hidden page or a window in the background costs nothing; shown again it restarts at the top.
Item {
    id: sweep

    property color color: Skin.palette.accent
    // A still picture of the band at this fraction of its path (0 just above the top edge,
    // 1 just below the bottom), for screenshots; below 0 the band moves.
    property real stillPosition: -1

    readonly property bool windowShown: Window.window !== null && Window.window.visible
                                        && Window.window.visibility !== Window.Minimized
                                        && Window.window.visibility !== Window.Hidden
    readonly property bool running: visible && !Skin.reduceMotion && windowShown && stillPosition < 0
    readonly property alias bandY: band.y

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

        // A plain animation rather than a value source, so the resting place above stays set.
        NumberAnimation {
            id: travel
            target: band
            property: "y"
            from: -120
            to: sweep.height
            duration: 7000
            loops: Animation.Infinite
            easing.type: Easing.Linear
            running: sweep.running
        }
    }

    // Where the band waits while it does not move: above the top edge, or the still position.
    function rest() {
        band.y = stillPosition >= 0 ? -120 + stillPosition * (height + 120) : -120
    }

    onRunningChanged: {
        if (!running)
            rest()
    }
    onStillPositionChanged: rest()
    onHeightChanged: {
        if (travel.running)
            travel.restart()
        else
            rest()
    }
    Component.onCompleted: rest()
}
