import QtQuick
import QtQuick.Templates as T
import Corvane

// The Trash page's smaller buttons: accent label on a faint accent wash, regular (36 high)
// or compact (30 high), optionally only the symbol.
T.Button {
    id: control

    property bool compact: false
    property bool iconOnly: false
    property string symbol
    property string tip

    readonly property TrashDress dress: TrashSkin.dress(Skin.style)
    readonly property SkinPalette colors: Skin.palette
    readonly property color foreground: enabled ? colors.accent : SkinKit.fade(colors.secondaryLabel, 0.5)
    // 0 to 1 as the pointer comes in; only the hover is animated, never the press.
    property real hoverLevel: hovered ? 1 : 0
    Behavior on hoverLevel {
        enabled: !Skin.reduceMotion
        NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
    }

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    font.family: Skin.style.fonts.page
    font.pixelSize: compact ? Skin.style.size.secondary : Skin.style.size.running
    font.weight: Font.Medium
    leftPadding: iconOnly ? 0 : compact ? 9 : 13
    rightPadding: leftPadding
    implicitHeight: compact ? 30 : 36
    implicitWidth: iconOnly ? implicitHeight : implicitContentWidth + leftPadding + rightPadding
    Accessible.name: text

    SkinToolTip {
        visible: control.tip.length > 0 && control.hovered
        text: control.tip
    }

    contentItem: Row {
        spacing: 6
        SkinSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.symbol.length > 0
            width: control.iconOnly ? control.availableWidth : 14
            height: control.font.pixelSize
            size: control.font.pixelSize
            name: control.symbol
            color: control.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: !control.iconOnly
            text: control.text
            font: control.font
            color: control.foreground
        }
    }

    // The outline is centred on the shape's edge, so the surface reaches a point beyond it.
    background: Item {
        SkinSurface {
            anchors.fill: parent
            anchors.margins: -1
            inset: 1
            shape: control.dress.utilityShape
            radius: control.compact ? control.dress.compactUtilityRadius : control.dress.utilityRadius
            cut: control.dress.cut
            fills: [SkinKit.fade(control.colors.accent, !control.enabled ? 0.015 : control.down ? 0.16
                                                       : 0.045 + (0.11 - 0.045) * control.hoverLevel)]
            stroke: control.enabled ? SkinKit.fade(control.colors.accent, 0.16 + (0.32 - 0.16) * control.hoverLevel)
                                    : SkinKit.fade(control.colors.glow, 0.5)
            strokeWidth: 1
        }
    }
    SkinFocusRing {
        control: control
    }
}
