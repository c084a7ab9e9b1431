import QtQuick
import QtQuick.Controls
import Corvane

// One backup's share in the distribution bar; hovering and choosing it highlight it.
AbstractButton {
    id: segment

    required property int colorIndex
    required property real fraction
    required property string backupID
    required property string tooltip
    required property bool selected
    required property bool highlighted
    property IPhoneBackupPagePresenter presenter
    property real available
    property IPhoneBackupDress dress
    property color accent
    readonly property real segmentWidth: Math.max(6, available * fraction)
    readonly property color tint: dress ? dress.deviceColor(colorIndex, accent) : accent

    objectName: "iphoneBackupView.segment"
    implicitWidth: segmentWidth
    implicitHeight: 12
    focusPolicy: Qt.NoFocus
    Accessible.name: tooltip
    onClicked: presenter.locate(backupID)

    HoverHandler {
        id: hover
        onHoveredChanged: segment.presenter.setHovered(segment.backupID, hovered)
    }

    // The selected backup's outline is centred on the capsule's edge, so the surface stands
    // a pixel outside it.
    SkinSurface {
        objectName: "iphoneBackupView.segmentShape"
        anchors.verticalCenter: parent.verticalCenter
        x: -1
        width: segment.segmentWidth + 2
        height: (segment.highlighted ? 11 : 8) + 2
        inset: 1
        shape: SkinSurface.Capsule
        fills: [SkinKit.fade(segment.tint, segment.highlighted ? 1.0 : 0.58)]
        stroke: segment.selected ? SkinKit.fade(Skin.palette.label, 0.35) : "transparent"
        strokeWidth: segment.selected ? 1 : 0
    }

    SkinToolTip {
        visible: hover.hovered
        text: segment.tooltip
    }
}
