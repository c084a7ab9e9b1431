import QtQuick
import QtQuick.Templates as T
import Corvane

// The overview kit's hover-aware entry button (its history button style): the theme's signal
// colour over the panel fill, brighter under the pointer and while pressed; clicks land
// inside the skin's shape only. Hover and press changes ease out over 0.12 s and 0.1 s unless
// motion is reduced.
T.Button {
    id: control

    property OverviewTheme theme

    readonly property SkinStyle style: theme ? theme.style : null
    readonly property color signalColor: theme ? theme.signal : "transparent"
    readonly property bool emphasised: hovered && enabled
    // 0 … 1 as the pointer enters, and as the button is pressed.
    property real hoverAmount: emphasised ? 1 : 0
    property real pressAmount: down ? 1 : 0
    readonly property real fillOpacity: {
        const resting = 0.07 + (0.13 - 0.07) * hoverAmount
        return resting + (0.2 - resting) * pressAmount
    }
    readonly property real strokeOpacity: 0.35 + (0.65 - 0.35) * hoverAmount
    readonly property real overflow: 8

    Behavior on hoverAmount {
        enabled: !Skin.reduceMotion
        NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }
    Behavior on pressAmount {
        enabled: !Skin.reduceMotion
        NumberAnimation { duration: 100; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }

    objectName: "overviewHistoryButton"
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: 13
    rightPadding: 13
    topPadding: 10
    bottomPadding: 10
    leftInset: -overflow
    rightInset: -overflow
    topInset: -overflow
    bottomInset: -overflow
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.45
    containmentMask: background

    font.family: style ? style.bodyFont : Fonts.sans
    font.pixelSize: Skin.style.size.running
    font.weight: Font.DemiBold

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.signalColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: SkinSurface {
        inset: control.overflow
        shape: control.style ? control.style.overviewHistoryShape : SkinSurface.Rectangle
        radius: control.style ? control.style.overviewHistoryRadius : 0
        cut: control.style ? control.style.overviewHistoryCut : 0
        fills: control.theme ? [control.theme.panelBackground, SkinKit.fade(control.signalColor, control.fillOpacity)] : []
        stroke: SkinKit.fade(control.signalColor, control.strokeOpacity)
        strokeWidth: 1
        shadows: control.theme && control.theme.isClassic && control.enabled
                 ? [{ color: SkinKit.fade(control.signalColor, 0.08), radius: 4, x: 0, y: 2 }] : []

        SkinFocusRing {
            control: control
            spread: Skin.style.focusRingOffset - control.overflow
        }
    }
}
