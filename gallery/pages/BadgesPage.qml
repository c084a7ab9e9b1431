import QtQuick
import QtQuick.Layouts
import Corvane

GalleryPageFrame {
    GalleryCaption { text: "RiskBadge" }
    RowLayout {
        spacing: 16
        RiskBadge { risk: "safe" }
        RiskBadge { risk: "caution" }
        RiskBadge { risk: "danger" }
    }

    GalleryCaption { text: "ScopeBadge" }
    ScopeBadge { Layout.fillWidth: true }

    GalleryCaption { text: "in a row" }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 34
        color: Skin.palette.panelBackground
        border.width: 0.5
        border.color: Skin.palette.separator
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 8
            SkinSymbol { name: "hammer"; color: Skin.palette.categoryTint("developer"); size: 14 }
            Text {
                text: "DerivedData"
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: 12
                color: Skin.palette.label
                Layout.fillWidth: true
            }
            RiskBadge { risk: "caution" }
            Text {
                text: SkinKit.compactBytes(1500000000)
                font.family: Fonts.mono
                font.pixelSize: 11
                color: Skin.palette.secondaryLabel
            }
        }
    }
}
