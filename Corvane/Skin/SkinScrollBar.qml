import QtQuick
import QtQuick.Templates as T
import Corvane

// A scroll bar in the current skin: a rounded handle in the skin's tertiary label colour over
// no track, darker while it is dragged. Always-on bars always show their handle; as-needed
// ones show it whenever their view does not fit (the pages' scroll indicators are shown, not
// only while scrolling); always-off ones are hidden.
T.ScrollBar {
    id: control

    objectName: "skinScrollBar"
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / Math.max(width, 1) : width / Math.max(height, 1)

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: Math.min(width, height) / 2
        color: control.pressed ? Skin.palette.secondaryLabel : Skin.palette.tertiaryLabel
        visible: control.policy === T.ScrollBar.AlwaysOn || control.size < 1.0
    }
}
