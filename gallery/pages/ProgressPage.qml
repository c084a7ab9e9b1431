import QtQuick
import QtQuick.Layouts
import Corvane

GalleryPageFrame {
    component Labeled: RowLayout {
        property alias caption: label.text
        default property alias bar: holder.data
        Layout.fillWidth: true
        spacing: 12
        Text {
            id: label
            Layout.preferredWidth: 220
            font.family: Fonts.mono
            font.pixelSize: 10
            color: Skin.palette.secondaryLabel
        }
        Item {
            id: holder
            Layout.fillWidth: true
            implicitHeight: 8
        }
    }

    Labeled { caption: "0 / 1"; SkinProgressBar { width: parent.width; value: 0 } }
    Labeled { caption: "0.01 / 1"; SkinProgressBar { width: parent.width; value: 0.01 } }
    Labeled { caption: "0.5 / 1"; SkinProgressBar { width: parent.width; value: 0.5 } }
    Labeled { caption: "3 / 4 warning"; SkinProgressBar { width: parent.width; value: 3; total: 4; tone: "warning" } }
    Labeled { caption: "1.2 / 1 (full)"; SkinProgressBar { width: parent.width; value: 1.2 } }
    Labeled { caption: "tint green 0.66"; SkinProgressBar { width: parent.width; value: 0.66; tint: Skin.palette.green } }
    Labeled { caption: "forceSegmented warning 0.4"; SkinProgressBar { width: parent.width; value: 0.4; tone: "warning"; forceSegmented: true } }
    Labeled { caption: "total 0 (empty)"; SkinProgressBar { width: parent.width; value: 1; total: 0 } }
}
