import QtQuick
import QtQuick.Controls
import Corvane

// The quick-scan start under classic: a full-width blue gradient button with a faint white
// rim and a soft blue shadow, brighter while hovered, shrinking slightly while pressed. The
// label is `text` unless the caller sets its own `contentItem`, drawn in `labelColor`.
AbstractButton {
    id: button

    readonly property bool dark: Skin.dark
    readonly property bool motion: !Skin.reduceMotion
    readonly property color labelColor: PanelTints.scanButtonLabel(dark)

    leftPadding: 11
    rightPadding: 11
    implicitHeight: Math.max(42, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    hoverEnabled: true
    opacity: enabled ? 1 : 0.4
    scale: down && motion ? 0.985 : 1

    Behavior on scale {
        enabled: button.motion
        NumberAnimation { duration: 140; easing.type: Easing.OutCubic }
    }

    // The shape keeps its size; the shadow draws beyond it.
    background: Item {
        SkinSurface {
            anchors.fill: parent
            shape: SkinSurface.RoundedRect
            radius: 11
            inset: 8
            anchors.margins: -8
            fills: [{
                stops: [0, PanelTints.scanButtonTop(button.dark), 1, PanelTints.scanButtonBottom(button.dark)],
                direction: SkinSurface.Vertical
            }, button.hovered && button.enabled ? PanelTints.scanButtonHover() : "transparent"]
            stroke: PanelTints.scanButtonRim(button.dark)
            strokeWidth: 0.7
            strokeInside: true
            shadows: button.enabled ? [{ color: PanelTints.scanButtonShadow(), radius: 5, x: 0, y: 2 }] : []
        }
    }

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.emphasis
        font.weight: Font.Medium
        color: button.labelColor
    }
    SkinFocusRing {
        control: button
    }
}
