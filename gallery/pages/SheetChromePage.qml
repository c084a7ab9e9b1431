import QtQuick
import QtQuick.Layouts
import Corvane

// Sheet chrome with and without the backdrop's hazard decoration, and bare HUD brackets.
GalleryPageFrame {
    component SheetSample: ConsoleSheetChrome {
        id: sheet
        property string caption
        contentItem: ColumnLayout {
            spacing: 10
            Text {
                Layout.topMargin: 22
                Layout.leftMargin: 24
                text: sheet.caption
                font.family: Skin.style.isClassic ? Fonts.sans : Fonts.mono
                font.pixelSize: 14
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.fillWidth: true
                text: "Mail 附件 · 共 12 个文件，合计 48.2 MB。预览不会运行文件内容。"
                wrapMode: Text.Wrap
                font.family: Fonts.sans
                font.pixelSize: 11
                color: Skin.palette.secondaryLabel
            }
            RowLayout {
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 22
                spacing: 8
                Item { Layout.fillWidth: true }
                SkinButton { text: "关闭" }
                SkinButton { text: "移到废纸篓"; danger: true }
            }
        }
    }

    GalleryCaption { text: "sheet · showsHazard false · showsHazard true" }
    RowLayout {
        spacing: 20
        SheetSample { caption: "预览"; Layout.preferredWidth: 350 }
        SheetSample { caption: "授权"; showsHazard: true; Layout.preferredWidth: 350 }
    }

    GalleryCaption { text: "HUD corners · 200 × 80 · 32 × 32 · 24 × 24 (legs overlap)" }
    RowLayout {
        spacing: 24
        Layout.bottomMargin: 6
        HUDCorners {
            Layout.preferredWidth: 200
            Layout.preferredHeight: 80
            inset: 2
            color: SkinKit.fade(Skin.palette.accent, 0.65)
        }
        HUDCorners {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            inset: 2
            color: SkinKit.fade(Skin.palette.accent, 0.65)
        }
        HUDCorners {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            inset: 2
            color: SkinKit.fade(Skin.palette.accent, 0.65)
        }
    }
}
