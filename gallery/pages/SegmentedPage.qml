import QtQuick
import QtQuick.Layouts
import Corvane

// The segmented control: three and four options, long titles that wrap, no selection.
GalleryPageFrame {
    GalleryCaption { text: "three options, middle chosen" }
    SkinSegmentedControl {
        Layout.preferredWidth: 360
        label: "范围"
        options: ["cpu", "memory", "disk"]
        selection: "memory"
        titleFor: option => ({ cpu: "CPU", memory: "内存", disk: "磁盘" })[option]
    }

    GalleryCaption { text: "four options, first chosen · last chosen" }
    RowLayout {
        spacing: 20
        SkinSegmentedControl {
            Layout.preferredWidth: 340
            label: "包管理器"
            options: ["brew", "npm", "pipx", "cargo"]
            selection: "brew"
        }
        SkinSegmentedControl {
            Layout.preferredWidth: 340
            label: "包管理器"
            options: ["brew", "npm", "pipx", "cargo"]
            selection: "cargo"
        }
    }

    GalleryCaption { text: "long titles wrap and the control grows · no option chosen" }
    RowLayout {
        spacing: 20
        SkinSegmentedControl {
            Layout.preferredWidth: 240
            label: "时间窗口"
            options: [1, 2]
            selection: 2
            titleFor: option => option === 1 ? "最近 60 秒的实时趋势" : "自启动以来的全部累计流量"
        }
        SkinSegmentedControl {
            Layout.preferredWidth: 300
            label: "无选择"
            options: ["a", "b", "c"]
            selection: "none"
            titleFor: option => option.toUpperCase()
        }
    }

    GalleryCaption { text: "implicit width" }
    SkinSegmentedControl {
        label: "视图"
        options: ["list", "grid"]
        selection: "grid"
        titleFor: option => option === "list" ? "列表" : "网格"
    }
}
