pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// Section 02 of the overview: the heading "扫描分类" with the number of found items, and one
// row per category of the last scan, largest first.
Column {
    id: section

    property OverviewPresenter presenter
    property OverviewTheme theme
    property var dress: ({})
    property string bodyFont: Fonts.sans

    signal openResultsRequested(string category)

    readonly property bool sectionMarks: theme !== null && theme.style.sectionMarks

    objectName: "overviewCategoriesPanel"
    spacing: 10

    Item {
        width: section.width
        implicitHeight: Math.max(heading.implicitHeight, count.implicitHeight)

        Row {
            id: heading
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            Text {
                visible: section.sectionMarks
                anchors.verticalCenter: parent.verticalCenter
                text: "02 /"
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                color: section.theme ? section.theme.style.markColor : "transparent"
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.t("扫描分类")
                textFormat: Text.PlainText
                font.family: section.bodyFont
                font.pixelSize: Skin.style.size.section
                font.weight: Font.DemiBold
                color: section.theme ? section.theme.primaryText : "black"
            }
        }
        Text {
            id: count
            objectName: "overviewCategoriesPanel.count"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: section.presenter ? section.presenter.itemCountText : ""
            textFormat: Text.PlainText
            font.family: section.bodyFont
            font.pixelSize: Skin.style.size.secondary
            color: section.theme ? section.theme.secondaryText : "gray"
        }
    }

    OverviewPanel {
        width: section.width
        theme: section.theme
        hero: false
        contentItem: Column {
            Repeater {
                objectName: "overviewCategoriesPanel.rows"
                model: section.presenter ? section.presenter.categories : null
                delegate: OverviewCategoryRow {
                    width: section.width
                    theme: section.theme
                    dress: section.dress
                    bodyFont: section.bodyFont
                    onToggleRequested: category => section.presenter.toggleCategory(category)
                    onOpenResultsRequested: category => section.openResultsRequested(category)
                }
            }
        }
    }
}
