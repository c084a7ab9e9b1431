import QtQuick
import QtQuick.Layouts
import Corvane

// The page's header: the icon tile, the title with the skin's code label, the subtitle.
RowLayout {
    id: header

    property color accent
    property string title
    property SpotlightDress dress

    objectName: "spotlightView.header"
    spacing: 12
    Layout.bottomMargin: 2

    SkinSurface {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 42
        implicitHeight: 42
        shape: SkinSurface.ContinuousRect
        radius: 11
        fills: [SkinKit.fade(header.accent, 0.09)]
        SkinSymbol {
            anchors.centerIn: parent
            width: size
            height: size
            size: Skin.style.size.pageFigure
            name: "magnifyingglass"
            color: header.accent
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 5
        RowLayout {
            spacing: 8
            Text {
                objectName: "spotlightView.title"
                text: header.title
                textFormat: Text.PlainText
                font.family: header.dress.titleFamily
                font.pixelSize: Skin.style.page.compactTitleSize
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                objectName: "spotlightView.codeLabel"
                visible: header.dress.showsCodeLabel
                text: "SYS.LOCATE"
                font.family: Fonts.mono
                font.pixelSize: header.dress.codeLabelSize
                font.weight: Font.DemiBold
                color: header.accent
            }
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Texts.t("查看 locate 文件名索引的占用，管理用户的索引缓存。")
            font.family: header.dress.pageFamily
            font.pixelSize: Skin.style.size.emphasis
            color: header.dress.secondaryText(Skin.palette)
        }
    }
}
