import QtQuick
import QtQuick.Layouts
import Corvane

GalleryPageFrame {
    component Sample: SkinCard {
        id: card
        property string caption
        contentItem: ColumnLayout {
            spacing: 4
            Text {
                Layout.topMargin: 16
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                text: card.caption
                font.family: Skin.style.isClassic ? Fonts.sans : Fonts.mono
                font.pixelSize: 13
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.bottomMargin: 16
                text: "已用 128 GB · 可用 372 GB"
                font.family: Fonts.sans
                font.pixelSize: 11
                color: Skin.palette.secondaryLabel
            }
        }
    }

    GalleryCaption { text: "tones cool · white · blue (radius 12)" }
    RowLayout {
        spacing: 28
        Layout.topMargin: 4
        Layout.bottomMargin: 10
        Sample { caption: "cool"; frostedTone: "cool"; Layout.preferredWidth: 200 }
        Sample { caption: "white"; frostedTone: "white"; Layout.preferredWidth: 200 }
        Sample { caption: "blue"; frostedTone: "blue"; Layout.preferredWidth: 200 }
    }

    GalleryCaption { text: "radius 0 · radius 20 · 18 high (no side bar under eva)" }
    RowLayout {
        spacing: 28
        Layout.bottomMargin: 10
        Sample { caption: "radius 0"; cornerRadius: 0; Layout.preferredWidth: 200 }
        Sample { caption: "radius 20"; cornerRadius: 20; Layout.preferredWidth: 200 }
        SkinCard {
            Layout.preferredWidth: 200
            contentItem: Item { implicitHeight: 18 }
        }
    }

    GalleryCaption { text: "a wide panel" }
    SkinCard {
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        cornerRadius: 14
        contentItem: RowLayout {
            spacing: 14
            SkinSymbol { Layout.leftMargin: 18; name: "internaldrive"; color: Skin.palette.accent; size: 22 }
            ColumnLayout {
                Layout.topMargin: 14
                Layout.bottomMargin: 14
                Layout.fillWidth: true
                Text { text: "Macintosh HD"; font.family: Fonts.sans; font.pixelSize: 13; font.bold: true; color: Skin.palette.label }
                SkinProgressBar { Layout.fillWidth: true; value: 0.62 }
            }
            SkinButton { Layout.rightMargin: 18; text: "扫描"; primary: true }
        }
    }
}
