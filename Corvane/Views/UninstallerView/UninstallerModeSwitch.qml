pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// The page's two modes as a group of plain segments on a faint accent ground: the current one
// on the panel colour, outlined in the skin's glow. One Tab stop; Left and Right choose the
// neighbouring mode, as a click does.
FocusScope {
    id: group

    property string label
    property var options: []
    property string selection
    property var titleFor: option => String(option)
    property var symbolFor: option => ""

    readonly property int selectedIndex: (options || []).indexOf(selection)
    readonly property bool desktop: Skin.style.controlDesign === SkinStyle.DesktopDesign
    // Classic rounds the group and its current segment with continuous corners; every other
    // skin takes its control shape.
    readonly property int shape: desktop ? SkinSurface.ContinuousRect : Skin.style.controlShape
    readonly property real shapeRadius: desktop ? 10 : Skin.style.controlRadius

    signal activated(string option)

    function select(option) {
        selection = option
        activated(option)
    }
    function move(step) {
        const target = selectedIndex + step
        if (selectedIndex >= 0 && target >= 0 && target < options.length)
            select(options[target])
    }

    objectName: "uninstallerModeSwitch"
    activeFocusOnTab: true
    implicitWidth: segments.implicitWidth + 8
    implicitHeight: segments.implicitHeight + 8
    Layout.maximumWidth: implicitWidth
    Accessible.role: Accessible.PageTabList
    Accessible.name: label
    Keys.onLeftPressed: move(-1)
    Keys.onRightPressed: move(1)

    SkinSurface {
        anchors.fill: parent
        shape: group.shape
        radius: group.shapeRadius
        cut: Skin.style.controlCut
        fills: [SkinKit.fade(Skin.palette.accent, 0.055)]
    }

    Row {
        id: segments
        x: 4
        y: 4
        spacing: 3

        Repeater {
            model: group.options

            T.AbstractButton {
                id: segment

                required property string modelData
                required property int index
                readonly property bool current: index === group.selectedIndex
                readonly property string title: {
                    // The caller's function, held in a property, called through a local.
                    const titleOf = group.titleFor
                    return titleOf(modelData)
                }
                readonly property string symbolName: {
                    const symbolOf = group.symbolFor
                    return String(symbolOf(modelData) || "")
                }
                readonly property color tint: current ? Skin.palette.accent : Skin.palette.secondaryLabel
                readonly property int textSize: Skin.style.size.running

                objectName: "uninstallerModeSwitch." + modelData
                focusPolicy: Qt.NoFocus
                leftPadding: 12
                rightPadding: 12
                topPadding: 8
                bottomPadding: 8
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                Accessible.role: Accessible.PageTab
                Accessible.name: title
                Accessible.selected: current
                onClicked: group.select(modelData)

                background: SkinSurface {
                    visible: segment.current
                    // Room for the outline, centred on the segment's edge.
                    x: -1
                    y: -1
                    width: segment.width + 2
                    height: segment.height + 2
                    inset: 1
                    shape: group.shape
                    radius: group.shapeRadius
                    cut: Skin.style.controlCut
                    fills: [Skin.palette.panelBackground]
                    stroke: Skin.palette.glow
                    strokeWidth: 1
                }
                contentItem: Row {
                    spacing: 7
                    SkinSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: segment.symbolName
                        width: segment.textSize + 2
                        height: segment.textSize + 2
                        size: segment.textSize + 2
                        color: segment.tint
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.title
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.page
                        font.pixelSize: segment.textSize
                        font.weight: segment.current ? Font.DemiBold : Font.Medium
                        color: segment.tint
                    }
                }
            }
        }
    }

    SkinFocusRing {
        control: group
    }
}
