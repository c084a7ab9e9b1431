import QtQuick
import Corvane

// An action button of the detail pane. Under classic it is the page's own rounded button: a
// continuous-cornered shape the width of its place, primary-tinted (white on red when
// destructive), outlined on top; elsewhere the skin's button.
SkinButton {
    id: button

    property bool destructive: false
    readonly property bool rounded: IPhoneBackupSkin.dress(Skin.style).roundedActions
    readonly property bool darkScheme: Skin.palette.dark

    danger: destructive
    opacity: enabled ? 1.0 : rounded ? 0.45 : destructive ? 0.4 : 0.45
    font.family: rounded ? Fonts.sans : Fonts.mono
    font.pixelSize: Skin.style.size.emphasis
    font.weight: Font.DemiBold

    background: Item {
        implicitWidth: 24
        implicitHeight: 31

        SkinSurface {
            visible: !button.rounded
            anchors.fill: parent
            anchors.margins: -button.overflow
            inset: button.overflow
            shape: Skin.style.controlShape
            radius: Skin.style.controlRadius
            cut: Skin.style.controlCut
            fills: [button.surfaceFill()]
            stroke: button.surfaceStroke()
            strokeWidth: 0.8
        }
        // The outline is centred on the shape's edge, so the surface stands a pixel outside.
        SkinSurface {
            objectName: "iphoneBackupView.roundedButtonShape"
            visible: button.rounded
            anchors.fill: parent
            anchors.margins: -1
            inset: 1
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [button.destructive
                    ? SkinKit.fade(Skin.palette.red, button.down ? 0.72 : 0.92)
                    : SkinKit.fade(Skin.palette.label, button.down ? (button.darkScheme ? 0.14 : 0.09)
                                                                   : (button.darkScheme ? 0.08 : 0.045))]
            stroke: button.destructive ? SkinKit.fade(Skin.palette.red, 0.45)
                                       : SkinKit.fade(Skin.palette.label, button.darkScheme ? 0.16 : 0.12)
            strokeWidth: 0.8
        }
        SkinFocusRing {
            control: button
        }
    }
}
