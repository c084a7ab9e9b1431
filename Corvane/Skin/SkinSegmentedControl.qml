pragma ComponentBehavior: Bound
import QtQuick
import Corvane

// The one-of-a-few picker of skinned pages: one segment per option, exactly one chosen.
// The chosen option belongs to the caller: bind `selection` and take the user's choice from
// `activated`, which follows the control's own write of `selection`.
//
//   SkinSegmentedControl {
//       label: "时间范围"; options: ["minute", "hour"]; selection: page.range
//       titleFor: option => page.rangeTitle(option)
//       onActivated: option => page.range = option
//   }
//
// `symbolFor`, when set, names a symbol drawn before each segment's title.
//
// Under classic a plain desktop segmented picker; under the other skins the skin's own track,
// chosen fill, marker and (precision) tick ruler. With keyboard focus, the left and right
// arrow keys choose the neighbouring option, without wrapping around.
Item {
    id: control

    // Accessibility label of the whole control.
    property string label
    property var options: []
    property var selection
    // The text of a segment, shown exactly as returned.
    property var titleFor: option => String(option)
    // The symbol name before a segment's title; null (or an empty name) for none.
    property var symbolFor: null

    // Position of the first option equal to the selection, or −1.
    readonly property int selectedIndex: {
        const list = options || []
        for (let i = 0; i < list.length; ++i)
            if (list[i] === selection)
                return i
        return -1
    }
    readonly property bool classicLook: Skin.style.isClassic
    readonly property SkinStyle style: Skin.style
    readonly property SkinPalette colors: Skin.palette
    readonly property int count: (options || []).length
    // Room around the padded row of the custom control.
    readonly property real trackPadding: classicLook ? 2 : 3
    readonly property real spacing: classicLook ? 0 : style.segmentSpacing
    readonly property real segmentWidth: count > 0
        ? Math.max(0, (width - 2 * trackPadding - spacing * (count - 1)) / count) : 0
    readonly property int outlineShape: style.segmentCut > 0 ? SkinSurface.SegmentCut
                                       : style.segmentRadius > 0 ? SkinSurface.RoundedRect
                                       : SkinSurface.Rectangle

    signal activated(var option)

    // Chooses `option`, as a click on its segment does.
    function select(option) {
        selection = option
        activated(option)
    }

    // One place left (−1) or right (+1) of the chosen option; nothing past either end or
    // when no option is chosen.
    function move(step) {
        const index = selectedIndex
        if (index < 0)
            return
        const target = index + step
        if (step < 0 && index > 0)
            select(options[target])
        else if (step > 0 && target < count)
            select(options[target])
    }

    objectName: "skinSegmentedControl"
    activeFocusOnTab: true
    implicitWidth: {
        let widest = 0
        for (let i = 0; i < segments.count; ++i) {
            const segment = segments.itemAt(i)
            if (segment)
                widest = Math.max(widest, segment.idealWidth)
        }
        return count * widest + spacing * Math.max(0, count - 1) + 2 * trackPadding
    }
    implicitHeight: {
        let tallest = classicLook ? 20 : 30
        for (let i = 0; i < segments.count; ++i) {
            const segment = segments.itemAt(i)
            if (segment)
                tallest = Math.max(tallest, segment.implicitHeight)
        }
        return tallest + 2 * trackPadding
    }

    Accessible.role: Accessible.PageTabList
    Accessible.name: label

    Keys.onLeftPressed: move(-1)
    Keys.onRightPressed: move(1)

    // Track.
    SkinSurface {
        objectName: "segmentTrack"
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: control.classicLook ? SkinSurface.RoundedRect : control.outlineShape
        radius: control.classicLook ? 6 : control.style.segmentRadius
        cut: control.style.segmentCut
        fills: [{ stops: [0, control.colors.segmentTrackTop, 1, control.colors.segmentTrackBottom] }]
        stroke: control.classicLook ? "transparent" : SkinKit.fade(control.colors.glow, 0.85)
        strokeWidth: 1
    }

    Row {
        id: row
        x: control.trackPadding
        y: control.trackPadding
        height: control.height - 2 * control.trackPadding
        spacing: control.spacing

        Repeater {
            id: segments
            model: control.options

            Item {
                id: segment

                required property var modelData
                required property int index

                readonly property bool chosen: index === control.selectedIndex
                readonly property string title: {
                    // The caller's function, held in a property, called through a local.
                    const titleOf = control.titleFor
                    return titleOf(modelData)
                }
                readonly property string symbolName: {
                    const symbolOf = control.symbolFor
                    return symbolOf ? String(symbolOf(modelData) || "") : ""
                }
                // The symbol and the gap after it.
                readonly property real symbolRoom: symbolName.length > 0 ? caption.font.pixelSize + 7 : 0
                readonly property real idealWidth: caption.implicitWidth + symbolRoom + 10

                function mix(from: color, to: color, amount: real): color {
                    return Qt.rgba(from.r + (to.r - from.r) * amount, from.g + (to.g - from.g) * amount,
                                   from.b + (to.b - from.b) * amount, from.a + (to.a - from.a) * amount)
                }

                objectName: "segment" + index
                width: control.segmentWidth
                implicitHeight: Math.max(control.classicLook ? 20 : 26, caption.implicitHeight) + 4
                height: implicitHeight
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined

                Accessible.role: Accessible.PageTab
                Accessible.name: title
                Accessible.selected: chosen
                Accessible.onPressAction: control.select(modelData)

                // Chosen background and marker; the change fades in 0.16 s unless motion is reduced.
                Item {
                    id: chosenLook
                    objectName: "chosenLook"
                    anchors.fill: parent
                    opacity: segment.chosen ? 1 : 0
                    visible: opacity > 0

                    Behavior on opacity {
                        enabled: !Skin.reduceMotion
                        NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
                    }

                    SkinSurface {
                        anchors.fill: parent
                        anchors.margins: control.classicLook ? -3 : -1
                        inset: control.classicLook ? 3 : 1
                        shape: control.classicLook ? SkinSurface.RoundedRect : control.outlineShape
                        radius: control.classicLook ? 5 : control.style.segmentRadius
                        cut: control.style.segmentCut
                        fills: [{ stops: [0, control.colors.segmentSelectedTop, 1, control.colors.segmentSelectedBottom] }]
                        stroke: control.colors.segmentSelectedStroke
                        strokeWidth: control.classicLook ? 0.5 : 1
                        shadows: control.classicLook && !control.colors.dark
                                 ? [{ color: Qt.rgba(0, 0, 0, 0.12), radius: 2, x: 0, y: 0.5 }] : []
                    }

                    SegmentMarker {
                        anchors.fill: parent
                        visible: !control.classicLook
                    }
                }

                SkinSymbol {
                    objectName: "segmentSymbol"
                    visible: segment.symbolName.length > 0
                    x: caption.x + (caption.width - caption.contentWidth) / 2 - segment.symbolRoom
                    anchors.verticalCenter: parent.verticalCenter
                    width: size
                    height: size
                    size: caption.font.pixelSize
                    name: segment.symbolName
                    color: caption.color
                }

                Text {
                    id: caption
                    objectName: "segmentTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    x: 5 + segment.symbolRoom
                    width: Math.max(0, parent.width - 10 - segment.symbolRoom)
                    text: segment.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: control.classicLook ? Fonts.sans
                                 : control.style.segmentMonospaced ? Fonts.mono : Fonts.sans
                    font.pixelSize: control.classicLook ? Skin.style.size.running : Skin.style.size.secondary
                    font.weight: control.classicLook ? (segment.chosen ? Font.Medium : Font.Normal)
                                 : segment.chosen ? Font.DemiBold : Font.Medium
                    // Follows the chosen look as it fades, so the colour changes with it.
                    color: segment.mix(SkinKit.fade(control.colors.label, 0.75), control.colors.segmentSelectedText,
                                       chosenLook.opacity)
                }

                // Clicks land inside the segment's outline only (cut corners miss).
                MouseArea {
                    objectName: "segmentHit" + segment.index
                    anchors.fill: parent
                    containmentMask: hitShape
                    onClicked: {
                        control.forceActiveFocus(Qt.MouseFocusReason)
                        control.select(segment.modelData)
                    }

                    SkinSurface {
                        id: hitShape
                        anchors.fill: parent
                        visible: false
                        shape: control.classicLook ? SkinSurface.Rectangle : control.outlineShape
                        radius: control.style.segmentRadius
                        cut: control.style.segmentCut
                    }
                }

                // Hairline between two unchosen classic segments.
                Rectangle {
                    visible: control.classicLook && segment.index > 0 && !segment.chosen
                             && segment.index - 1 !== control.selectedIndex
                    x: -0.5
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: parent.height - 8
                    color: control.colors.separator
                }
            }
        }
    }

    // Precision's tick ruler along the bottom of the track.
    TickRuler {
        objectName: "segmentRuler"
        visible: !control.classicLook && control.style.segmentRuler
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 1
        count: 25
        spacing: 5
        majorEvery: 5
        majorHeight: 3
        minorHeight: 2
        color: SkinKit.fade(control.colors.secondaryAccent, 0.25)
    }

    SkinFocusRing {
        control: control
    }

    // The marker the skin lays over the chosen segment.
    component SegmentMarker: Item {
        id: marker

        readonly property int kind: control.style.segmentMarker
        readonly property color tint: control.colors.segmentMarker

        Rectangle {
            visible: marker.kind === SkinStyle.BottomBarMarker
            x: 7
            y: marker.height - 2
            width: Math.max(0, marker.width - 14)
            height: 2
            color: marker.tint
        }
        Rectangle {
            visible: marker.kind === SkinStyle.LeadingBarMarker
            x: 4
            y: 7
            width: 2
            height: Math.max(0, marker.height - 14)
            color: marker.tint
        }
        Repeater {
            model: marker.kind === SkinStyle.CornerDotsMarker ? 2 : 0
            Rectangle {
                required property int index
                x: index === 0 ? 4 : marker.width - 4 - 2
                y: 4
                width: 2
                height: 2
                radius: 1
                color: marker.tint
            }
        }
        Rectangle {
            visible: marker.kind === SkinStyle.CentredBarMarker
            x: (marker.width - 18) / 2
            y: marker.height - 2
            width: 18
            height: 2
            color: marker.tint
        }
        SkinSurface {
            visible: marker.kind === SkinStyle.InnerOutlineMarker
            anchors.fill: parent
            anchors.margins: 2 - 1
            inset: 1
            shape: control.outlineShape
            radius: control.style.segmentRadius
            cut: control.style.segmentCut
            stroke: marker.tint
            strokeWidth: 1
        }
        Rectangle {
            visible: marker.kind === SkinStyle.DiamondMarker
            x: (marker.width - 4) / 2
            y: marker.height - 1 - 4
            width: 4
            height: 4
            rotation: 45
            antialiasing: true
            color: marker.tint
        }
    }
}
