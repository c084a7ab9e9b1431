import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Corvane

// The about window's content in the skin it was opened with: icon, name, version, motto,
// description, the website button and the credit line, with a close button of its own.
Item {
    id: about

    required property string skin

    signal closeRequested()
    signal moveRequested()

    readonly property bool dark: Skin.dark
    readonly property color brand: Skin.palette.brand
    readonly property color secondaryBrand: Skin.palette.secondaryBrand
    readonly property color actionForeground: Skin.style.lightOnAccent ? "white" : "black"
    // Height the content asks for: the column and its padding.
    readonly property real contentHeight: content.implicitHeight + 22 + 18

    objectName: "aboutView"
    implicitWidth: AboutInfo.width
    implicitHeight: contentHeight

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: false
    }

    // Two soft glows: the brand colour high in the middle, the second colour bottom right.
    Shape {
        anchors.fill: parent
        enabled: false
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: about.width * 0.5; centerY: about.height * 0.3; centerRadius: 260
                focalX: centerX; focalY: centerY
                GradientStop { position: 0; color: SkinKit.fade(about.brand, about.dark ? 0.18 : 0.1) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: about.width; y: 0 }
            PathLine { x: about.width; y: about.height }
            PathLine { x: 0; y: about.height }
            PathLine { x: 0; y: 0 }
        }
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: about.width * 0.88; centerY: about.height * 0.88; centerRadius: 220
                focalX: centerX; focalY: centerY
                GradientStop { position: 0; color: SkinKit.fade(about.secondaryBrand, about.dark ? 0.1 : 0.06) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: about.width; y: 0 }
            PathLine { x: about.width; y: about.height }
            PathLine { x: 0; y: about.height }
            PathLine { x: 0; y: 0 }
        }
    }

    // The window moves when dragged by its background.
    DragHandler {
        target: null
        onActiveChanged: if (active) about.moveRequested()
    }

    Column {
        id: content
        x: 30
        y: 22
        width: about.width - 60
        spacing: 0

        // Icon with its halo.
        Item {
            width: parent.width
            height: 150 + 2 + 14
            // Halo: a disc of 154 blurred by 22, drawn as a radial fade.
            Shape {
                id: halo
                readonly property real reach: 77 + 22
                readonly property color tone: SkinKit.fade(about.brand, about.dark ? 0.22 : 0.14)
                x: parent.width / 2 - reach
                y: 2 + 75 - reach
                width: 2 * reach
                height: 2 * reach
                enabled: false
                ShapePath {
                    strokeWidth: -1
                    fillGradient: RadialGradient {
                        centerX: halo.reach; centerY: halo.reach; centerRadius: halo.reach
                        focalX: centerX; focalY: centerY
                        GradientStop { position: 0; color: halo.tone }
                        GradientStop { position: 0.56; color: halo.tone }
                        GradientStop { position: 0.78; color: SkinKit.fade(halo.tone, 0.45) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                    startX: 0; startY: 0
                    PathLine { x: halo.width; y: 0 }
                    PathLine { x: halo.width; y: halo.height }
                    PathLine { x: 0; y: halo.height }
                    PathLine { x: 0; y: 0 }
                }
            }
            AppMark {
                x: (parent.width - 106) / 2
                y: 2 + (150 - 106) / 2
                width: 106
                height: 106
                brand: about.brand
            }
        }

        Text {
            objectName: "about.name"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Texts.t("Corvane")
            font.family: Skin.style.fonts.title
            font.pixelSize: Skin.style.display.aboutTitle
            font.bold: true
            color: Skin.palette.label
        }

        Item { width: 1; height: 8 }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: versionText.implicitWidth + 18
            implicitHeight: versionText.implicitHeight + 8
            radius: height / 2
            color: SkinKit.fade(Skin.palette.label, 0.05)
            border.width: 0.8
            border.color: SkinKit.fade(Skin.palette.label, 0.07)
            Text {
                id: versionText
                objectName: "about.version"
                anchors.centerIn: parent
                text: Texts.f("版本 %@", [AboutInfo.versionText])
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
                color: Skin.palette.secondaryLabel
            }
        }

        Item { width: 1; height: 18 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Texts.t("把电脑清干净。")
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.heading
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }

        Item { width: 1; height: 6 }
        Text {
            id: summary
            objectName: "about.summary"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(330, parent.width)
            text: Texts.t("把电脑上看不见的垃圾，变成能看懂、能核对、能反悔的清单。")
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.running
            // The face's own line height and 3 between lines.
            lineHeightMode: Text.FixedHeight
            lineHeight: summaryMetrics.height + 3
            FontMetrics {
                id: summaryMetrics
                font: summary.font
            }
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Skin.palette.secondaryLabel
        }

        Item { width: 1; height: 26 }
        AbstractButton {
            id: website
            objectName: "about.website"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitHeight: 38
            implicitWidth: contentItem.implicitWidth + 40
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            // 0 … 1 as the button goes down: it shrinks and darkens a little, easing out in 0.12 s.
            property real pressAmount: down ? 1 : 0
            Behavior on pressAmount {
                NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
            }
            scale: 1 - 0.03 * pressAmount
            // The label's brightness goes down by 0.05 with the press, its symbols and title too.
            readonly property color foreground: SkinKit.brightened(about.actionForeground, -0.05 * pressAmount)
            SkinToolTip {
                visible: website.hovered
                text: String(AboutInfo.homePage)
            }
            Accessible.name: Texts.t("访问官网")
            onClicked: AboutInfo.openHomePage()

            background: SkinSurface {
                anchors.fill: parent
                anchors.margins: -14
                inset: 14
                shape: SkinSurface.Capsule
                fills: [{ stops: [0, about.brand, 1, SkinKit.fade(about.brand, 0.82)], direction: SkinSurface.Vertical },
                        SkinKit.fade(Skin.palette.fixed.black, 0.05 * website.pressAmount)]
                stroke: SkinKit.fade(Skin.palette.fixed.white, about.dark ? 0.18 : 0.35)
                strokeWidth: 0.8
                strokeInside: true
                shadows: [{ color: SkinKit.fade(about.brand, 0.28), radius: 12, x: 0, y: 6 }]
            }
            contentItem: Item {
                // Sized by its row, not by childrenRect: the row is centred in this item, so its
                // place would feed back into the size.
                implicitWidth: children[0].implicitWidth
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: "globe"; size: 12; color: website.foreground }
                    Text {
                        objectName: "about.websiteTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Texts.t("访问官网")
                        font.family: Fonts.sans
                        font.pixelSize: Skin.style.size.emphasis
                        font.weight: Font.DemiBold
                        color: website.foreground
                    }
                    SkinSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.up.right"
                        size: 9
                        opacity: 0.65
                        color: website.foreground
                    }
                }
            }
            SkinFocusRing {
                control: website
            }
        }

        Item { width: 1; height: 22 }
        Column {
            width: parent.width
            spacing: 10
            Rectangle {
                width: parent.width
                height: 0.8
                color: Skin.palette.glow.a > 0 ? Skin.palette.glow : SkinKit.fade(Skin.palette.label, 0.08)
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: AboutInfo.creditLine
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.tertiaryLabel
            }
        }
    }

    AbstractButton {
        id: closeButton
        objectName: "about.close"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: 28
        height: 28
        Accessible.name: Texts.t("关闭")
        onClicked: about.closeRequested()
        background: Rectangle {
            radius: 14
            color: Skin.palette.thinMaterial
            border.width: 0.8
            border.color: SkinKit.fade(Skin.palette.label, 0.08)
        }
        contentItem: Item {
            SkinSymbol {
                anchors.centerIn: parent
                name: "xmark"
                size: 10
                color: Skin.palette.secondaryLabel
            }
        }
        SkinFocusRing {
            control: closeButton
        }
    }
}
