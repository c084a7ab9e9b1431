import QtQuick
import QtQuick.Templates as T
import Corvane

// A push button in the current skin. Main actions set `primary`, destructive ones `danger`
// (danger wins). Under classic the plain desktop look; elsewhere the skin's console look.
T.Button {
    id: control

    property bool primary: false
    property bool danger: false
    // A small spinner before the title while the work the button started runs.
    property bool busy: false
    // A symbol name shown before the title; empty for none.
    property string symbol
    // The large control size: under classic the desktop button grows taller; the console
    // looks keep their own size.
    property bool large: false

    readonly property string kind: danger ? "danger" : primary ? "primary" : "secondary"
    readonly property bool classicLook: Skin.style.isClassic && !danger
    readonly property SkinPalette colors: Skin.palette
    // The accent of the fill, the outline and the glow; a page may give its own tint.
    property color tint: colors.accent
    // Between the spinner or the symbol and the title.
    property real labelSpacing: 5
    // The label's colour; a page may give its own.
    property color foreground: {
        if (danger)
            return "white"
        if (classicLook)
            return primary ? colors.onAccent : colors.label
        return primary ? colors.onAccent : control.tint
    }
    // Room around the shape for glows and shadows.
    readonly property real overflow: 8

    objectName: "skinButton"
    focusPolicy: Qt.StrongFocus
    hoverEnabled: false

    leftPadding: classicLook ? 12 : primary && !danger ? 14 : 12
    rightPadding: leftPadding
    topPadding: classicLook ? (large ? 6 : 4) : danger ? 6 : primary ? 7 : 5
    bottomPadding: topPadding

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    opacity: enabled ? 1.0 : danger ? 0.4 : 0.45

    font.family: classicLook ? Fonts.sans : Fonts.mono
    font.pixelSize: classicLook || primary && !danger ? Skin.style.size.emphasis : Skin.style.size.running
    font.weight: classicLook ? Font.Normal : (danger || primary) ? Font.Bold : Font.DemiBold

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Row {
        spacing: control.labelSpacing
        Text {
            visible: control.primary && !control.danger && !control.classicLook
            anchors.verticalCenter: parent.verticalCenter
            text: Skin.style.primaryGlyph
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            color: control.foreground
        }
        SkinSymbol {
            objectName: "skinButton.symbol"
            visible: control.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? size : 0
            height: size
            name: control.symbol
            size: control.font.pixelSize
            color: control.foreground
        }
        // Built while the button is busy, from its own file, so that buttons that never are
        // load no spinner type.
        Loader {
            objectName: "skinButton.busy"
            active: control.busy
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            width: active ? control.font.pixelSize + 2 : 0
            height: control.font.pixelSize + 2
            source: "SkinButtonSpinner.qml"
            onLoaded: item.color = Qt.binding(() => control.foreground)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.foreground
            elide: Text.ElideRight
        }
    }

    background: Item {
        implicitWidth: 24
        implicitHeight: 22

        SkinSurface {
            anchors.fill: parent
            anchors.margins: -control.overflow
            inset: control.overflow
            shape: control.classicLook ? SkinSurface.RoundedRect : Skin.style.controlShape
            radius: control.classicLook ? 6 : Skin.style.controlRadius
            cut: Skin.style.controlCut
            fills: [control.surfaceFill()]
            stroke: control.surfaceStroke()
            strokeWidth: control.classicLook || control.primary && !control.danger ? 1 : 0.8
            strokeInside: control.classicLook
            shadows: control.primary && !control.danger && !control.classicLook && Skin.style.primaryGlow
                     ? [{ color: SkinKit.fade(control.tint, 0.45), radius: 5, x: 0, y: 0 }]
                     : control.classicLook && !control.primary && !control.colors.dark
                       ? [{ color: Qt.rgba(0, 0, 0, 0.12), radius: 1.5, x: 0, y: 0.5 }] : []
        }
        SkinFocusRing {
            control: control
        }
    }

    function surfaceFill() {
        const c = colors
        if (danger)
            return SkinKit.fade(c.red, down ? 0.7 : 0.9)
        if (classicLook) {
            if (primary)
                return down ? Qt.darker(control.tint, 1.15) : control.tint
            if (c.dark)
                return Qt.rgba(1, 1, 1, down ? 0.24 : 0.16)
            return down ? Qt.rgba(0.9, 0.9, 0.9, 1) : Qt.rgba(1, 1, 1, 1)
        }
        if (primary)
            return SkinKit.fade(control.tint, down ? 0.7 : 1.0)
        return SkinKit.fade(c.panelBackground, down ? 0.7 : 1.0)
    }

    function surfaceStroke() {
        const c = colors
        if (danger)
            return SkinKit.fade(c.red, 0.5)
        if (classicLook)
            return primary ? "transparent" : c.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.14)
        return SkinKit.fade(control.tint, primary ? 0.8 : 0.45)
    }
}
