import QtQuick
import QtQuick.Templates as T
import Corvane

// The overview kit's tinted outline button (its secondary button style). The tint is the
// theme's signal colour: eva green, cyberpunk cyan, the theme accent elsewhere.
T.Button {
    id: control

    property OverviewTheme theme

    readonly property SkinStyle style: theme ? theme.style : null
    readonly property color tint: theme ? theme.signal : "transparent"

    objectName: "overviewSecondaryButton"
    focusPolicy: Qt.StrongFocus
    leftPadding: 13
    rightPadding: 13
    topPadding: 9
    bottomPadding: 9
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.45

    font.family: style ? style.bodyFont : Fonts.sans
    font.pixelSize: Skin.style.size.emphasis
    font.weight: Font.Medium

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.tint
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        SkinSurface {
            anchors.fill: parent
            anchors.margins: -1
            inset: 1
            shape: SkinSurface.RoundedRect
            radius: control.style ? control.style.overviewSecondaryRadius : 0
            fills: [SkinKit.fade(control.tint, control.down ? 0.15 : 0.05)]
            stroke: SkinKit.fade(control.tint, control.style ? control.style.overviewSecondaryStrokeOpacity : 0.4)
            strokeWidth: 0.8
        }
        SkinFocusRing {
            control: control
        }
    }
}
