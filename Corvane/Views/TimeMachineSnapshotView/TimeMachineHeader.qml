import QtQuick
import QtQuick.Layouts
import Corvane

// The page's title row: the icon tile, the title in the skin's design and the subtitle.
RowLayout {
    id: header

    property color accent
    property SpotlightDress dress

    objectName: "timeMachineView.header"
    spacing: 12

    SkinSurface {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 42
        implicitHeight: 42
        shape: SkinSurface.ContinuousRect
        radius: 11
        fills: [SkinKit.fade(header.accent, 0.1)]
        SkinSymbol {
            anchors.centerIn: parent
            width: size
            height: size
            size: Skin.style.size.pageFigure
            name: "clock.arrow.circlepath"
            color: header.accent
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 5
        Text {
            text: Texts.t("快照管理")
            font.family: header.dress.titleFamily
            font.pixelSize: Skin.style.page.compactTitleSize
            font.bold: true
            color: Skin.palette.label
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Texts.t("管理这台电脑上的本地还原点")
            font.family: header.dress.pageFamily
            font.pixelSize: Skin.style.text.callout.size
            color: Skin.palette.secondaryLabel
        }
    }
}
