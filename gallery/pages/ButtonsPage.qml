import QtQuick
import QtQuick.Layouts
import Corvane

GalleryPageFrame {
    GalleryCaption { text: "primary · secondary · danger" }
    RowLayout {
        spacing: 12
        SkinButton { objectName: "gallery.primary"; text: "开始扫描"; primary: true }
        SkinButton { objectName: "gallery.secondary"; text: "查看详情" }
        SkinButton { objectName: "gallery.danger"; text: "移到废纸篓"; danger: true }
    }

    GalleryCaption { text: "pressed" }
    RowLayout {
        spacing: 12
        SkinButton { text: "开始扫描"; primary: true; down: true }
        SkinButton { text: "查看详情"; down: true }
        SkinButton { text: "移到废纸篓"; danger: true; down: true }
    }

    GalleryCaption { text: "disabled" }
    RowLayout {
        spacing: 12
        SkinButton { text: "开始扫描"; primary: true; enabled: false }
        SkinButton { text: "查看详情"; enabled: false }
        SkinButton { text: "移到废纸篓"; danger: true; enabled: false }
    }

    GalleryCaption { text: "console wording" }
    RowLayout {
        spacing: 12
        SkinButton { text: Skin.style.isClassic ? "取消" : "[CANCEL] 取消" }
        SkinButton { text: (Skin.style.isClassic ? "" : "[EXECUTE] ") + "清理 12 项"; primary: true }
    }
}
