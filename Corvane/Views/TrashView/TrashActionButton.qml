import QtQuick
import QtQuick.Templates as T
import Corvane

// The Trash page's destructive buttons, 40 high: the primary one filled in red with a red
// shadow and the primary label, the other one red on a faint red wash.
T.Button {
    id: control

    property bool primary: false
    property string symbol

    readonly property TrashDress dress: TrashSkin.dress(Skin.style)
    readonly property SkinPalette colors: Skin.palette
    readonly property color foreground: !enabled ? colors.secondaryLabel : primary ? "white" : colors.red
    // 0 to 1 as the pointer comes in; only the hover is animated, never the press.
    property real hoverLevel: hovered ? 1 : 0
    Behavior on hoverLevel {
        enabled: !Skin.reduceMotion
        NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
    }

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.family: Skin.style.fonts.page
    font.pixelSize: Skin.style.size.running
    font.weight: Font.DemiBold
    leftPadding: 16
    rightPadding: 16
    implicitHeight: 40
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitWidth: control.primary ? primaryLabel.implicitWidth : plainLabel.implicitWidth
        implicitHeight: 20
        TrashPrimaryActionLabel {
            id: primaryLabel
            anchors.centerIn: parent
            visible: control.primary
            title: control.text
            symbol: control.symbol
            symbolColor: control.foreground
        }
        Row {
            id: plainLabel
            anchors.centerIn: parent
            visible: !control.primary
            spacing: 6
            SkinSymbol {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 12
                size: 12
                name: control.symbol
                color: control.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.foreground
            }
        }
    }

    background: Item {
        SkinSurface {
            anchors.fill: parent
            anchors.margins: -8
            inset: 8
            shape: control.dress.actionShape
            radius: control.dress.actionRadius
            cut: control.dress.cut
            fills: [control.fill()]
            stroke: control.enabled ? SkinKit.fade(control.colors.red, control.primary ? 0.3 : 0.22) : control.colors.glow
            strokeWidth: 1
            shadows: control.enabled && control.primary
                     ? [{ color: SkinKit.fade(control.colors.red, 0.13), radius: 5, x: 0, y: 2 }] : []
        }
        SkinFocusRing {
            control: control
        }
    }

    function fill() {
        if (!enabled)
            return SkinKit.fade(colors.label, 0.035)
        if (primary)
            return SkinKit.fade(colors.red, down ? 0.72 : 0.88 + (0.96 - 0.88) * hoverLevel)
        return SkinKit.fade(colors.red, 0.035 + (0.09 - 0.035) * hoverLevel)
    }
}
