import QtQuick
import QtQuick.Layouts
import Corvane

// Overview panels (hero and plain), the three overview button styles and the history entry
// of a narrow column.
GalleryPageFrame {
    id: page

    readonly property string skinName: Skin.skin
    readonly property string scheme: Skin.colorScheme

    OverviewTheme {
        id: overviewTheme
        skin: page.skinName
        colorScheme: page.scheme
    }

    component PanelText: ColumnLayout {
        property string heading
        spacing: 6
        Text {
            Layout.topMargin: 22
            Layout.leftMargin: 22
            text: parent.heading
            font.family: overviewTheme.style.bodyFont
            font.pixelSize: 15
            font.bold: true
            color: overviewTheme.primaryText
        }
        Text {
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.bottomMargin: 22
            text: "缓存 4.2 GB · 日志 812 MB · 残留 1.1 GB"
            font.pixelSize: 11
            color: overviewTheme.secondaryText
        }
    }

    GalleryCaption { text: "hero panel · plain panel" }
    RowLayout {
        spacing: 24
        OverviewPanel {
            theme: overviewTheme
            hero: true
            Layout.preferredWidth: 380
            Layout.preferredHeight: 140
            contentItem: PanelText { heading: "系统概览" }
        }
        OverviewPanel {
            theme: overviewTheme
            Layout.preferredWidth: 300
            Layout.preferredHeight: 140
            contentItem: PanelText { heading: "分类" }
        }
    }

    GalleryCaption { text: "primary · pressed · disabled" }
    RowLayout {
        spacing: 18
        OverviewPrimaryButton { theme: overviewTheme; text: "开始扫描" }
        OverviewPrimaryButton { theme: overviewTheme; text: "开始扫描"; down: true }
        OverviewPrimaryButton { theme: overviewTheme; text: "开始扫描"; enabled: false }
    }

    GalleryCaption { text: "secondary · pressed · disabled" }
    RowLayout {
        spacing: 18
        OverviewSecondaryButton { theme: overviewTheme; text: "查看结果" }
        OverviewSecondaryButton { theme: overviewTheme; text: "查看结果"; down: true }
        OverviewSecondaryButton { theme: overviewTheme; text: "查看结果"; enabled: false }
    }

    GalleryCaption { text: "history · pressed · disabled" }
    RowLayout {
        spacing: 18
        Layout.bottomMargin: 8
        OverviewHistoryButton { theme: overviewTheme; text: "清理历史 ›" }
        OverviewHistoryButton { theme: overviewTheme; text: "清理历史 ›"; down: true }
        OverviewHistoryButton { theme: overviewTheme; text: "清理历史 ›"; enabled: false }
    }

    // The page's history entry where the column is too narrow for one line: the button goes
    // under the text block and its title wraps.
    GalleryCaption { text: "history entry · narrow column · narrower" }
    RowLayout {
        spacing: 18
        Layout.bottomMargin: 8
        OverviewHistoryEntry {
            Layout.preferredWidth: 240
            Layout.alignment: Qt.AlignTop
            theme: overviewTheme
            bodyFont: overviewTheme.style.fonts.page
        }
        OverviewHistoryEntry {
            Layout.preferredWidth: 120
            Layout.alignment: Qt.AlignTop
            theme: overviewTheme
            bodyFont: overviewTheme.style.fonts.page
        }
    }
}
