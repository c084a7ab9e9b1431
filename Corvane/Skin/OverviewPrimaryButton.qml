import QtQuick
import QtQuick.Templates as T
import Corvane

// The overview kit's filled call to action (its primary button style), in the theme's accent
// and the skin's button shape; clicks land inside the shape only.
T.Button {
    id: control

    property OverviewTheme theme

    readonly property SkinStyle style: theme ? theme.style : null
    readonly property bool lightLabel: theme ? theme.style.lightOnAccent : true
    readonly property color foreground: lightLabel ? "white" : Qt.rgba(0, 0, 0, 0.85)
    readonly property color accent: theme ? theme.accent : "transparent"
    // Room around the shape for the steam shadow.
    readonly property real overflow: 6

    objectName: "overviewPrimaryButton"
    focusPolicy: Qt.StrongFocus
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    leftInset: -overflow
    rightInset: -overflow
    topInset: -overflow
    bottomInset: -overflow
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: !enabled ? 0.45 : down ? 0.75 : 1
    containmentMask: background

    font.family: style ? style.bodyFont : Fonts.sans
    font.pixelSize: Skin.style.size.emphasis
    font.weight: Font.Medium

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: SkinSurface {
        inset: control.overflow
        shape: control.style ? control.style.overviewPrimaryShape : SkinSurface.Rectangle
        radius: control.style ? control.style.overviewPrimaryRadius : 0
        cut: control.style ? control.style.overviewPrimaryCut : 0
        fills: control.style && control.style.overviewPrimaryGradient
               ? [{ stops: [0, control.accent, 1, SkinKit.fade(control.accent, 0.82)] }]
               : [control.accent]
        shadows: control.style && control.style.overviewPrimaryShadow
                 ? [{ color: Qt.rgba(0, 0, 0, 0.3), radius: 1, x: 0, y: 3 }] : []

        SkinFocusRing {
            control: control
            spread: Skin.style.focusRingOffset - control.overflow
        }
    }
}
