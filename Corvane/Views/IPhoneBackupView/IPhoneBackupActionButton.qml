import QtQuick
import Corvane

// An action of the detail pane: the symbol and the title centred in the whole width. Under
// classic a continuous-cornered button with a faint fill (red for a destructive one);
// elsewhere the skin's button or danger look.
SkinButton {
    id: button

    // The page's own rounded look (classic); else the skin's button or danger look.
    property bool classicStyle: false
    // The page's type design.
    property string family: Fonts.sans

    leftPadding: 12
    rightPadding: 12
    topPadding: classicStyle ? 0 : danger ? 6 : 5
    bottomPadding: topPadding
    implicitHeight: Math.max(31, implicitContentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1.0 : danger && !classicStyle ? 0.4 : 0.45
    font.family: family
    font.pixelSize: Skin.style.size.emphasis
    font.weight: Font.DemiBold

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    contentItem: Item { // qmllint disable deferred-property-id
        id: box
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            SkinSymbol {
                anchors.verticalCenter: parent.verticalCenter
                width: size
                height: size
                name: button.symbol
                size: button.font.pixelSize
                color: button.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, box.width - button.font.pixelSize - label.spacing))
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: button.foreground
                elide: Text.ElideRight
            }
        }
    }

    background: Item {
        implicitWidth: 24
        implicitHeight: 31

        // The outline is centred on the edge, so the surface stands outside the button.
        SkinSurface {
            anchors.fill: parent
            anchors.margins: -button.overflow
            inset: button.overflow
            shape: button.classicStyle ? SkinSurface.ContinuousRect : Skin.style.controlShape
            radius: button.classicStyle ? 8 : Skin.style.controlRadius
            cut: Skin.style.controlCut
            fills: [button.classicStyle ? button.classicFill() : button.surfaceFill()]
            stroke: button.classicStyle ? button.classicStroke() : button.surfaceStroke()
            strokeWidth: 0.8
        }
        SkinFocusRing {
            control: button
        }
    }

    function classicFill() {
        const c = colors
        if (danger)
            return SkinKit.fade(c.red, down ? 0.72 : 0.92)
        if (c.dark)
            return SkinKit.fade(c.label, down ? 0.14 : 0.08)
        return SkinKit.fade(c.label, down ? 0.09 : 0.045)
    }

    function classicStroke() {
        const c = colors
        if (danger)
            return SkinKit.fade(c.red, 0.45)
        return SkinKit.fade(c.label, c.dark ? 0.16 : 0.12)
    }
}
