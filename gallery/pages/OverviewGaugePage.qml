import QtQuick
import QtQuick.Layouts
import Corvane

// The overview gauge: a category split, a split that leaves bare track, a running scan at
// half way, and no result yet.
GalleryPageFrame {
    id: page

    readonly property string skinName: Skin.skin
    readonly property string scheme: Skin.colorScheme
    readonly property var split: [
        { category: "cache", bytes: 4200000000 },
        { category: "log", bytes: 812000000 },
        { category: "developer", bytes: 2600000000 },
        { category: "leftover", bytes: 1100000000 },
        { category: "duplicate", bytes: 0 },
        { category: "bigFile", bytes: 1500000000 },
    ]

    OverviewTheme {
        id: overviewTheme
        skin: page.skinName
        colorScheme: page.scheme
    }

    GalleryCaption { text: "split of 10.2 GB · 60 % of the whole · scanning 50 % · empty" }
    RowLayout {
        spacing: 16
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        Layout.leftMargin: 6
        OverviewGauge {
            Layout.preferredWidth: 160
            Layout.preferredHeight: 160
            theme: overviewTheme
            totals: page.split
            totalBytes: 10212000000
            subtitle: "可清理"
            title: "10.2 GB"
            count: 1284
        }
        OverviewGauge {
            Layout.preferredWidth: 160
            Layout.preferredHeight: 160
            theme: overviewTheme
            totals: page.split
            totalBytes: 17000000000
            subtitle: "可清理"
            title: "10.2 GB"
        }
        OverviewGauge {
            Layout.preferredWidth: 160
            Layout.preferredHeight: 160
            theme: overviewTheme
            progress: 0.5
            subtitle: "正在扫描"
            title: "50%"
            count: 37
        }
        OverviewGauge {
            Layout.preferredWidth: 160
            Layout.preferredHeight: 160
            theme: overviewTheme
            subtitle: "尚未扫描"
            title: "—"
        }
    }

    GalleryCaption { text: "a large dial, progress 1" }
    OverviewGauge {
        Layout.preferredWidth: 260
        Layout.preferredHeight: 260
        Layout.leftMargin: 6
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        theme: overviewTheme
        progress: 1
        subtitle: "扫描完成，正在整理结果"
        title: "100%"
    }
}
