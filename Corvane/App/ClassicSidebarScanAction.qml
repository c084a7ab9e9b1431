import QtQuick
import QtQuick.Templates as T
import Corvane

// The sidebar's scan button under classic: a full-width card with a symbol tile, a title
// and a subtitle; while a scan runs, a stop symbol and a thin progress bar below it.
Column {
    id: action

    required property string title
    required property string subtitle
    required property bool isScanning
    // 0…1 when known; null for none (drawn as an empty bar).
    property var progress: null

    signal triggered()

    readonly property color accent: Skin.palette.accent
    readonly property bool dark: Skin.dark
    readonly property bool reduceMotion: Skin.reduceMotion
    readonly property real barValue: progress === null || progress === undefined ? 0
                                    : Math.max(0, Math.min(1, progress))

    spacing: 7

    T.AbstractButton {
        id: button
        objectName: "sidebar.scan-action"
        width: action.width
        enabled: action.enabled
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        padding: 10
        opacity: enabled ? 1 : 0.45
        // Clicks land inside the rounded card only.
        containmentMask: background
        implicitWidth: content.implicitWidth + leftPadding + rightPadding
        implicitHeight: Math.max(62, content.implicitHeight + topPadding + bottomPadding)

        readonly property bool highlighted: hovered && enabled
        property real fillOpacity: down ? 0.09 : highlighted ? 0.04 : 0
        property real strokeOpacity: highlighted ? 0.3 : action.dark ? 0.18 : 0.12
        Behavior on fillOpacity {
            enabled: !action.reduceMotion
            NumberAnimation { duration: button.down ? 100 : 150; easing.type: Easing.OutQuad }
        }
        Behavior on strokeOpacity {
            enabled: !action.reduceMotion
            NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
        }

        Accessible.role: Accessible.Button
        Accessible.name: action.title
        Accessible.description: action.subtitle

        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: action.triggered()

        // The tile, then the title over the subtitle taking the rest of the width; both
        // centred on the card's height, at whole pixels. A child rather than the content item,
        // whose objects may not carry ids.
        Item {
            id: content
            x: button.leftPadding
            y: button.topPadding
            width: button.availableWidth
            height: button.availableHeight
            implicitWidth: 40 + Math.max(titleText.implicitWidth, subtitleText.implicitWidth)
            implicitHeight: Math.max(32, texts.implicitHeight)

            Rectangle {
                y: Math.round((parent.height - height) / 2)
                width: 32
                height: 32
                radius: 10
                color: SkinKit.fade(action.accent, 0.1)
                SkinSymbol {
                    objectName: "sidebar.scan-action.symbol"
                    anchors.centerIn: parent
                    name: action.isScanning ? "stop.circle" : "viewfinder"
                    size: 17
                    color: action.accent
                }
            }
            Item {
                id: texts
                x: 40
                y: Math.round((parent.height - height) / 2)
                width: parent.width - 40
                height: implicitHeight
                implicitHeight: titleText.height + 3 + subtitleText.height
                Text {
                    id: titleText
                    objectName: "sidebar.scan-action.title"
                    Accessible.ignored: true
                    width: texts.width
                    text: action.title
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.running
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    wrapMode: Text.Wrap
                }
                Text {
                    id: subtitleText
                    objectName: "sidebar.scan-action.subtitle"
                    Accessible.ignored: true
                    y: Math.round(titleText.height + 3)
                    width: texts.width
                    text: action.subtitle
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                }
            }
        }

        background: SkinSurface {
            shape: SkinSurface.RoundedRect
            radius: 13
            inset: 0
            fills: [Skin.palette.controlBackground, SkinKit.fade(action.accent, button.fillOpacity)]
            stroke: SkinKit.fade(action.accent, button.strokeOpacity)
            strokeWidth: 1
            strokeInside: true
            shadows: [{ color: SkinKit.fade(Skin.palette.fixed.black, action.dark ? 0.12 : 0.035), radius: 5, x: 0, y: 2 }]

            SkinFocusRing {
                objectName: "sidebar.scan-action.focusRing"
                control: button
                radius: 16
            }
        }
    }

    SkinProgressBar {
        objectName: "sidebar.scan-action.progress"
        visible: action.isScanning
        width: action.width
        value: action.barValue
        total: 1
        tint: action.accent
        Accessible.name: Texts.t("正在扫描…")
    }
}
