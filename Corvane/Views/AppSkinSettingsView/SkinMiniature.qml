pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// A small picture of the application in `skin`: sidebar strip, banner line, three gauge
// tiles, two chips and the skin's decoration, from fixed demonstration values. Its colours
// are the shown skin's own, whatever skin is in force: the content area is drawn in the
// skin's light palette, its texts included.
Item {
    id: mini

    required property string skin
    // The corner radius of the frame it sits in. The software renderer clips to rectangles
    // only, so the miniature rounds its own corners: the strip and the content background
    // are rounded shapes, and the decoration is drawn through bands that leave the corners out.
    property real radius: 0

    readonly property var facts: SkinKit.miniature(skin)
    readonly property SkinPalette pal: SkinKit.paletteOf(skin, Skin.dark)
    readonly property SkinPalette lightPal: SkinKit.paletteOf(skin, false)
    readonly property color accent: pal.accent
    readonly property color labelTone: facts.systemText ? lightPal.secondaryLabel : SkinKit.fade(Skin.palette.fixed.white, 0.55)
    readonly property color valueTone: facts.systemText ? lightPal.label : SkinKit.fade(Skin.palette.fixed.white, 0.92)

    objectName: "skinMiniature." + skin
    clip: true

    component MiniText: Text {
        font.family: Fonts.mono
        textFormat: Text.PlainText
    }
    component Capsule: Rectangle {
        radius: height / 2
    }

    // One rectangular band of the decoration over its parent, which stays where it would be
    // over the whole parent.
    component DecorationBand: Item {
        id: band
        required property string decoration
        required property color accent
        clip: true
        SkinMiniatureDecoration {
            x: -band.x
            y: -band.y
            width: band.parent ? band.parent.width : 0
            height: band.parent ? band.parent.height : 0
            decoration: band.decoration
            accent: band.accent
        }
    }

    // Sidebar strip, rounded on the outer side only.
    Rectangle {
        id: strip
        width: 48
        height: parent.height
        radius: mini.radius
        gradient: Gradient {
            GradientStop { position: 0; color: mini.pal.gradientTop }
            GradientStop { position: 1; color: mini.pal.gradientBottom }
        }
        Rectangle {
            x: parent.width - width
            width: mini.radius
            height: parent.height
            gradient: Gradient {
                GradientStop { position: 0; color: mini.pal.gradientTop }
                GradientStop { position: 1; color: mini.pal.gradientBottom }
            }
        }
        Column {
            x: 7
            y: 7
            spacing: 5
            Text { text: mini.facts.glyph; font.pixelSize: Skin.style.size.small; font.bold: true; color: mini.accent }
            Capsule { width: 22; height: 4; color: mini.accent }
            Capsule { width: 18; height: 3; color: SkinKit.fade(mini.accent, 0.35) }
            Capsule { width: 20; height: 3; color: SkinKit.fade(mini.accent, 0.25) }
        }
        SkinSurface {
            x: 7
            y: parent.height - 7 - height
            width: 26
            height: 8
            shape: SkinSurface.ContinuousRect
            radius: 3
            fills: [SkinKit.fade(mini.accent, 0.8)]
        }
    }

    // Content area.
    Item {
        id: area
        x: strip.width
        width: parent.width - strip.width
        height: parent.height
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: mini.radius
            color: mini.lightPal.pageBackground
            Rectangle {
                width: mini.radius
                height: parent.height
                color: parent.color
            }
        }

        ColumnLayout {
            x: 9
            y: 9
            width: area.width - 18
            spacing: 6

            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                // The glyph has no font of its own: the page's.
                Text { text: mini.facts.glyph; font.family: Skin.style.fonts.page; font.pixelSize: Skin.style.text.body.size; color: mini.accent }
                MiniText { text: "CORVANE"; font.pixelSize: Skin.style.display.mockLabel; font.weight: Font.Black; color: mini.accent }
                MiniText { text: "//"; font.pixelSize: Skin.style.display.miniatureSmall; color: SkinKit.fade(mini.lightPal.secondaryLabel, 0.5) }
                MiniText { text: mini.facts.status; font.pixelSize: Skin.style.display.mockCaption; font.bold: true; color: mini.labelTone }
                Item { Layout.fillWidth: true }
                Rectangle { implicitWidth: 4; implicitHeight: 4; radius: 2; color: mini.lightPal.green }
            }

            RowLayout {
                spacing: 5
                Layout.fillWidth: true
                Repeater {
                    model: [["CPU", "24%", 0.24], ["MEM", "61%", 0.61], ["DISK", "47G", 0.72]]
                    delegate: SkinSurface {
                        id: tile
                        required property var modelData
                        shape: SkinSurface.ContinuousRect
                        radius: 4
                        fills: [SkinKit.fade(Skin.palette.label, 0.045)]
                        implicitHeight: tileColumn.implicitHeight + 10
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        ColumnLayout {
                            id: tileColumn
                            x: 5
                            y: 5
                            width: tile.width - 10
                            spacing: 2
                            MiniText { text: tile.modelData[0]; font.pixelSize: Skin.style.display.mockCaption; font.bold: true; color: mini.labelTone }
                            MiniText { text: tile.modelData[1]; font.pixelSize: Skin.style.display.pill; font.bold: true; color: mini.valueTone }
                            Capsule {
                                Layout.fillWidth: true
                                implicitHeight: 2.5
                                color: SkinKit.fade(Skin.palette.secondaryLabel, 0.14)
                                Capsule {
                                    height: parent.height
                                    width: Math.max(2, parent.width * tile.modelData[2])
                                    color: SkinKit.fade(mini.accent, 0.8)
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                Repeater {
                    model: [["CACHE", "2.4G"], ["LOGS", "840M"]]
                    delegate: SkinSurface {
                        id: chip
                        required property var modelData
                        shape: SkinSurface.ContinuousRect
                        radius: 3
                        fills: [SkinKit.fade(Skin.palette.label, 0.03)]
                        implicitHeight: chipRow.implicitHeight + 6
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        RowLayout {
                            id: chipRow
                            x: 5
                            y: 3
                            width: chip.width - 10
                            spacing: 4
                            Rectangle { implicitWidth: 3.5; implicitHeight: 3.5; radius: 1.75; color: SkinKit.fade(mini.accent, 0.7) }
                            MiniText { text: chip.modelData[0]; font.pixelSize: Skin.style.display.mockCaption; font.weight: Font.DemiBold; color: mini.labelTone }
                            Item { Layout.fillWidth: true }
                            MiniText { text: chip.modelData[1]; font.pixelSize: Skin.style.display.miniatureSmall; font.bold: true; color: mini.valueTone }
                        }
                    }
                }
            }
        }

        DecorationBand {
            decoration: mini.facts.decoration
            accent: mini.accent
            width: area.width - mini.radius
            height: mini.radius
        }
        DecorationBand {
            decoration: mini.facts.decoration
            accent: mini.accent
            y: mini.radius
            width: area.width
            height: area.height - 2 * mini.radius
        }
        DecorationBand {
            decoration: mini.facts.decoration
            accent: mini.accent
            y: area.height - mini.radius
            width: area.width - mini.radius
            height: mini.radius
        }
    }
}
