import QtQuick
import Corvane

// The keyboard focus ring in the current skin, around the item it is placed in. `control` is
// the item whose focus it shows: a control shows it when reached from the keyboard
// (visualFocus), any other item (a list) when its focus came by Tab or a key was pressed on
// it since. Place it as the last child so it draws above the control's own surface:
//
//   AbstractButton {
//       id: button
//       SkinFocusRing { control: button }
//   }
//
// Most rings never show: the painted ring is built the first time it does, and kept.
Item {
    id: ring

    property Item control: parent
    // In a list's row (`control` the list): whether the row is the list's current one.
    property bool current: true
    // How far the ring stands outside the item; negative draws it inside (rows of a clipped list).
    property real spread: Skin.style.focusRingOffset
    property real radius: Skin.style.focusRingRadius
    readonly property bool isFocusRing: true
    readonly property bool shown: current && control !== null && control.activeFocus && keyboard.visual
    property bool built: false

    objectName: "skinFocusRing"
    visible: shown
    enabled: false
    z: 100
    anchors.fill: parent
    anchors.margins: -spread
    onVisibleChanged: built = built || visible
    Component.onCompleted: built = visible

    KeyboardFocus {
        id: keyboard
        target: ring.control
    }

    // A glowing ring paints its glow outside, over `glow`.
    Loader {
        id: painted

        readonly property real glow: Skin.style.focusRingGlow ? 6 : 0

        anchors.fill: parent
        anchors.margins: -glow
        active: ring.built
        // Qt 6.4's Loader refuses bound components, so the file stays unbound and the lint
        // cannot follow the ids the ring reads.
        // qmllint disable unqualified
        sourceComponent: SkinSurface {
            inset: painted.glow
            shape: Skin.style.focusRingShape
            radius: ring.radius
            cut: Skin.style.focusRingCut
            stroke: SkinKit.fade(Skin.palette.accent, Skin.style.focusRingOpacity)
            strokeWidth: Skin.style.focusRingWidth
            strokeInside: true
            shadows: Skin.style.focusRingGlow ? [{ color: SkinKit.fade(Skin.palette.accent, 0.6), radius: 4, x: 0, y: 0 }] : []
        }
        // qmllint enable unqualified
    }
}
