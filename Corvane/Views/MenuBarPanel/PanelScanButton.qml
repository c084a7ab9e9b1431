import QtQuick
import QtQuick.Controls
import Corvane

// The quick-scan start under the console skins: an accent play tile with cut corners, the
// title over "CLEAN.ENGINE", in a chamfered outline that brightens while hovered.
AbstractButton {
    id: button

    property string title
    readonly property color tint: Skin.palette.accent

    implicitHeight: 32
    implicitWidth: contentItem.implicitWidth + 16
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    // 0 to 1 as the pointer comes in; fill, outline and its width follow it.
    property real hoverLevel: hovered ? 1 : 0
    Behavior on hoverLevel {
        enabled: !Skin.reduceMotion
        NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
    }

    // The outline is centred on the shape's edge, so the surface reaches a point beyond it.
    background: Item {
        SkinSurface {
            anchors.fill: parent
            anchors.margins: -1
            inset: 1
            shape: SkinSurface.Chamfer
            cut: 6
            fills: [SkinKit.fade(button.tint, 0.035 + (0.09 - 0.035) * button.hoverLevel)]
            stroke: SkinKit.fade(button.tint, 0.8 + (1.0 - 0.8) * button.hoverLevel)
            strokeWidth: 1.2 + (1.5 - 1.2) * button.hoverLevel
        }
    }

    contentItem: Item {
        implicitWidth: childrenRect.width
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            spacing: 7

            SkinSurface {
                width: 25
                height: 25
                shape: SkinSurface.Chamfer
                cut: 4
                fills: [button.tint]

                SkinSymbol {
                    anchors.centerIn: parent
                    name: "play.fill"
                    size: 9
                    // White on precision's light accent, black elsewhere.
                    color: Skin.style.lightOnAccent ? "white" : "black"
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0

                Text {
                    text: button.title
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    font.bold: true
                    color: button.tint
                }
                Text {
                    text: "CLEAN.ENGINE"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.display.miniatureSmall
                    font.bold: true
                    color: Skin.palette.secondaryLabel
                }
            }
        }
    }
    SkinFocusRing {
        control: button
    }
}
