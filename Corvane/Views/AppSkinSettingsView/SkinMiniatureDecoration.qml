pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// The skin-typical layer over a miniature's content area; it takes no pointer input.
Item {
    id: deco

    // "sheen", "grid", "hazardFrame", "hazardRivets", "ticks", "dial" or "waveform".
    required property string decoration
    required property color accent

    enabled: false

    component Rivets: Item {
        anchors.fill: parent
        Repeater {
            model: 4
            delegate: Rectangle {
                required property int index
                width: 3
                height: 3
                radius: 1.5
                color: SkinKit.fade(deco.accent, 0.45)
                x: index % 2 === 0 ? 7 : deco.width - 7 - width
                y: index < 2 ? 7 : deco.height - 7 - height
            }
        }
    }
    component HazardBand: Row {
        width: deco.width
        height: 5
        spacing: 2
        Repeater {
            model: 14
            delegate: Rectangle {
                required property int index
                width: (deco.width - 13 * 2) / 14
                height: 5
                color: index % 2 === 0 ? deco.accent : "black"
            }
        }
    }

    // classic: a glass sheen from the top-leading corner, clear from the centre on.
    SkinSurface {
        visible: deco.decoration === "sheen"
        anchors.fill: parent
        shape: SkinSurface.ContinuousRect
        radius: 8
        fills: [{ stops: [0, SkinKit.fade(Skin.palette.fixed.white, 0.35), 0.5, "transparent"],
                  direction: SkinSurface.Diagonal }]
    }

    // cyberpunk: grid, signal bars and "SYS.01".
    Item {
        visible: deco.decoration === "grid"
        anchors.fill: parent
        MiniaturePattern {
            anchors.fill: parent
            kind: MiniaturePattern.GridLines
            color: SkinKit.fade(deco.accent, 0.1)
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 7
            spacing: 2
            Row {
                anchors.right: parent.right
                spacing: 2
                Rectangle { width: 24; height: 1; color: SkinKit.fade(deco.accent, 0.75) }
                Rectangle { width: 12; height: 1; color: SkinKit.fade(Skin.palette.fixed.miniaturePink, 0.8) }
            }
            Text {
                anchors.right: parent.right
                text: "SYS.01"
                font.family: Fonts.mono
                font.pixelSize: Skin.style.display.miniatureFine
                font.bold: true
                color: SkinKit.fade(deco.accent, 0.65)
            }
        }
    }

    // eva: hazard band, inset frame and "SYNC.01".
    Item {
        visible: deco.decoration === "hazardFrame"
        anchors.fill: parent
        HazardBand {}
        // The frame's line is centred on its outline, 3 in from the edges.
        SkinSurface {
            anchors.fill: parent
            anchors.margins: 2
            inset: 1
            shape: SkinSurface.ContinuousRect
            radius: 6
            stroke: SkinKit.fade(deco.accent, 0.55)
            strokeWidth: 1
        }
        Text {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            text: "SYNC.01"
            font.family: Fonts.mono
            font.pixelSize: Skin.style.display.miniatureFine
            font.bold: true
            color: SkinKit.fade(deco.accent, 0.65)
        }
    }

    // industrial: hazard band, rivets and a diagonal streak.
    Item {
        visible: deco.decoration === "hazardRivets"
        anchors.fill: parent
        HazardBand {}
        Rivets {}
        Rectangle {
            width: 2
            height: deco.height
            x: deco.width / 2 - 1 + 80
            y: 8
            rotation: 32
            color: SkinKit.fade(deco.accent, 0.1)
        }
    }

    // precision: two tick scales and a needle.
    Item {
        visible: deco.decoration === "ticks"
        anchors.fill: parent
        Repeater {
            model: 2
            delegate: Column {
                required property int index
                spacing: 3
                anchors.verticalCenter: parent.verticalCenter
                x: index === 0 ? 5 : deco.width - 5 - width
                Repeater {
                    model: 9
                    delegate: Rectangle {
                        required property int index
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: index % 3 === 0 ? 8 : 4
                        height: 1
                        radius: 0.5
                        color: SkinKit.fade(deco.accent, 0.35)
                    }
                }
            }
        }
        Rectangle {
            width: 2
            height: 15
            radius: 1
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 4
            rotation: 18
            color: SkinKit.fade(Skin.palette.red, 0.7)
        }
    }

    // steam: pressure dial and rivets.
    Item {
        visible: deco.decoration === "dial"
        anchors.fill: parent
        Item {
            width: 22
            height: 22
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 9
            opacity: 0.22
            Rectangle {
                anchors.fill: parent
                anchors.margins: -0.5
                radius: width / 2
                color: "transparent"
                border.width: 1
                border.color: SkinKit.fade(deco.accent, 0.35)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 13
                height: 13
                radius: 6.5
                color: SkinKit.fade(deco.accent, 0.18)
            }
            Repeater {
                model: 8
                delegate: Rectangle {
                    id: tick
                    required property int index
                    width: 2
                    height: 4
                    radius: 1
                    x: 10
                    y: 11 - 10 - 2
                    color: SkinKit.fade(deco.accent, 0.4)
                    transform: Rotation { origin.x: 1; origin.y: 12; angle: tick.index * 45 }
                }
            }
        }
        Rivets {}
    }

    // resonance: waveform, inset frame and corner brackets.
    Item {
        visible: deco.decoration === "waveform"
        anchors.fill: parent
        MiniaturePattern {
            anchors.fill: parent
            kind: MiniaturePattern.Waveform
            color: SkinKit.fade(deco.accent, 0.55)
        }
        // The frame's line is centred on its outline, 4 in from the edges.
        SkinSurface {
            anchors.fill: parent
            anchors.margins: 3
            inset: 1
            shape: SkinSurface.ContinuousRect
            radius: 3
            stroke: SkinKit.fade(deco.accent, 0.35)
            strokeWidth: 0.6
        }
        HUDCorners {
            anchors.fill: parent
            inset: 5
            lineWidth: 1
            color: SkinKit.fade(deco.accent, 0.7)
        }
    }
}
