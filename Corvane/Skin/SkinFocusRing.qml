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
SkinSurface {
    id: ring

    property Item control: parent
    // In a list's row (`control` the list): whether the row is the list's current one.
    property bool current: true
    // How far the ring stands outside the item; negative draws it inside (rows of a clipped list).
    property real spread: Skin.style.focusRingOffset
    readonly property bool isFocusRing: true
    readonly property bool shown: current && control !== null && control.activeFocus && keyboard.visual

    objectName: "skinFocusRing"
    visible: shown
    enabled: false
    z: 100
    anchors.fill: parent
    anchors.margins: -(spread + inset)
    inset: Skin.style.focusRingGlow ? 6 : 0
    shape: Skin.style.focusRingShape
    radius: Skin.style.focusRingRadius
    cut: Skin.style.focusRingCut
    stroke: SkinKit.fade(Skin.palette.accent, Skin.style.focusRingOpacity)
    strokeWidth: Skin.style.focusRingWidth
    strokeInside: true
    shadows: Skin.style.focusRingGlow ? [{ color: SkinKit.fade(Skin.palette.accent, 0.6), radius: 4, x: 0, y: 0 }] : []

    KeyboardFocus {
        id: keyboard
        target: ring.control
    }
}
