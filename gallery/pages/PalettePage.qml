import QtQuick
import QtQuick.Layouts
import Corvane

GalleryPageFrame {
    GalleryCaption { text: Skin.skin + " · " + Skin.colorScheme + " · " + Skin.style.title + " — " + Skin.style.summary }

    GridLayout {
        columns: 4
        columnSpacing: 10
        rowSpacing: 10
        Repeater {
            model: ["accent", "secondaryAccent", "gradientTop", "gradientBottom", "windowBackground",
                    "pageBackground", "panelBackground", "glow", "onAccent", "progressWarning", "cardFitting"]
            Row {
                required property string modelData
                spacing: 6
                Rectangle {
                    width: 28
                    height: 28
                    color: Skin.palette.color(parent.modelData)
                    border.width: 1
                    border.color: Skin.palette.separator
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    color: Skin.palette.label
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 36
        gradient: Gradient {
            GradientStop { position: 0; color: Skin.palette.gradientTop }
            GradientStop { position: 1; color: Skin.palette.gradientBottom }
        }
        Text {
            anchors.centerIn: parent
            text: "gradientTop → gradientBottom"
            font.family: Fonts.mono
            font.pixelSize: 10
            color: Skin.palette.label
        }
    }

    GalleryCaption { text: "JunkCategory.tint" }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: ["developer", "cache", "log", "trash", "leftover", "bigFile", "duplicate", "privacy", "mail",
                    "application", "commandLine"]
            Rectangle {
                required property string modelData
                width: chip.implicitWidth + 14
                height: 20
                radius: 10
                color: SkinKit.fade(Skin.palette.categoryTint(modelData), 0.18)
                Text {
                    id: chip
                    anchors.centerIn: parent
                    text: parent.modelData
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    color: Skin.palette.categoryTint(parent.modelData)
                }
            }
        }
    }

    GalleryCaption { text: "symbols of the sidebar sections" }
    Flow {
        Layout.fillWidth: true
        spacing: 12
        Repeater {
            model: SkinKit.sections()
            Row {
                required property string modelData
                spacing: 4
                SkinSymbol {
                    name: SkinKit.sectionSymbol(parent.modelData)
                    color: Skin.palette.accent
                    size: 14
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "[" + SkinKit.sectionCode(parent.modelData) + "] " + SkinKit.sectionTitle(parent.modelData)
                    font.family: Fonts.sans
                    font.pixelSize: 11
                    color: Skin.palette.label
                }
            }
        }
    }
}
