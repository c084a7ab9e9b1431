import QtQuick
import QtQuick.Layouts
import Corvane

// The page's title block and its three statistics: folders, groups and the space the copies
// take (protected copies included).
Column {
    id: header

    required property DuplicatePagePresenter presenter
    property string fontFamily: Fonts.sans
    property int titleSize: Skin.style.page.titleSize

    spacing: 16

    RowLayout {
        width: parent.width
        spacing: 14

        Item {
            Layout.preferredWidth: 46
            Layout.preferredHeight: 46
            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.ContinuousRect
                radius: 11
                fills: [SkinKit.fade(Skin.palette.accent, 0.12)]
            }
            SkinSymbol {
                anchors.centerIn: parent
                name: "doc.on.doc.fill"
                size: 21
                color: Skin.palette.accent
            }
        }
        Column {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "duplicateFilesView.title"
                text: Texts.t("重复文件")
                font.family: Skin.style.fonts.title
                font.pixelSize: header.titleSize
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                width: parent.width
                text: Texts.t("在指定目录内找出重复内容，保留一份。")
                wrapMode: Text.Wrap
                font.family: header.fontFamily
                font.pixelSize: Skin.style.size.section
                color: Skin.palette.secondaryLabel
            }
        }
    }

    RowLayout {
        width: parent.width
        spacing: 10
        DuplicateStatChip {
            objectName: "duplicateFilesView.stat.folders"
            Layout.fillWidth: true
            title: Texts.t("目录")
            value: String(header.presenter.rootCount)
            symbol: "folder"
            fontFamily: header.fontFamily
        }
        DuplicateStatChip {
            objectName: "duplicateFilesView.stat.groups"
            Layout.fillWidth: true
            title: Texts.t("重复组")
            value: String(header.presenter.groupCount)
            symbol: "square.stack.3d.up"
            fontFamily: header.fontFamily
        }
        DuplicateStatChip {
            objectName: "duplicateFilesView.stat.bytes"
            Layout.fillWidth: true
            title: Texts.t("副本占用")
            value: header.presenter.totalBytesText
            symbol: "arrow.down.circle"
            fontFamily: header.fontFamily
        }
    }
}
