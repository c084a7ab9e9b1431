pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The top of the results page: the console caption, title and totals, and the toolbar with
// the risk chips, the sort menu, the expand/collapse menu and the reset button.
Item {
    id: header

    required property ResultsPresenter presenter
    property string pageFont: Fonts.sans
    // The page frame's title size.
    required property int titleSize

    readonly property bool classic: Skin.style.controlDesign === SkinStyle.DesktopDesign
    readonly property string titleFont: Skin.style.fonts.title

    // After "重置筛选" cleared the filters (and took the button away).
    signal filtersReset()

    objectName: "resultsHeader"
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        x: 16
        y: 12
        width: header.width - 32
        spacing: 10

        Text {
            objectName: "resultsHeader.caption"
            visible: !header.classic
            text: header.presenter.queueCaption
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.bold: true
            font.letterSpacing: 0.7
            color: SkinKit.fade(Skin.palette.accent, 0.8)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 3
                Text {
                    objectName: "resultsHeader.title"
                    text: Texts.t("清理清单")
                    font.family: header.titleFont
                    font.pixelSize: header.titleSize
                    font.bold: true
                    color: Skin.palette.label
                }
                Text {
                    text: Texts.t("逐项确认后再移入废纸篓，清理后可撤销。")
                    font.family: header.pageFont
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                }
            }
            Item {
                Layout.fillWidth: true
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 2
                Text {
                    objectName: "resultsHeader.totals"
                    Layout.alignment: Qt.AlignRight
                    text: header.presenter.totalsText
                    font.family: header.pageFont
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.Medium
                    color: Skin.palette.label
                }
                Text {
                    objectName: "resultsHeader.selection"
                    Layout.alignment: Qt.AlignRight
                    text: header.presenter.selectionText
                    font.family: header.pageFont
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                }
            }
        }

        RowLayout {
            objectName: "resultsHeader.toolbar"
            Layout.fillWidth: true
            spacing: 10

            // The three chips are one Tab stop, the arrows moving among them.
            SkinChipRow {
                id: riskChips
                objectName: "resultsHeader.riskChips"
                Layout.fillWidth: true
                Layout.preferredWidth: 3 * 120 + 2 * riskRow.spacing
                implicitHeight: riskRow.implicitHeight
                count: 3

                RowLayout {
                    id: riskRow
                    anchors.fill: parent
                    spacing: 10
                    ResultsRiskChip {
                        entry: header.presenter.riskChips[0]
                        pageFont: header.pageFont
                        keys: riskChips
                        focus: riskChips.currentIndex === 0
                        Layout.fillWidth: true
                        Layout.preferredWidth: 120
                        onPressed: header.presenter.pressRiskChip(entry.risk)
                    }
                    ResultsRiskChip {
                        entry: header.presenter.riskChips[1]
                        pageFont: header.pageFont
                        keys: riskChips
                        focus: riskChips.currentIndex === 1
                        Layout.fillWidth: true
                        Layout.preferredWidth: 120
                        onPressed: header.presenter.pressRiskChip(entry.risk)
                    }
                    ResultsRiskChip {
                        entry: header.presenter.riskChips[2]
                        pageFont: header.pageFont
                        keys: riskChips
                        focus: riskChips.currentIndex === 2
                        Layout.fillWidth: true
                        Layout.preferredWidth: 120
                        onPressed: header.presenter.pressRiskChip(entry.risk)
                    }
                }
            }
            Item {
                Layout.minimumWidth: 8
                Layout.preferredWidth: 8
            }

            ResultsToolButton {
                id: sortButton
                objectName: "resultsHeader.sort"
                text: header.presenter.sortLabel
                symbol: "arrow.up.arrow.down"
                pageFont: header.pageFont
                onClicked: sortMenu.openFor(sortButton, true)

                SkinMenu {
                    id: sortMenu
                    objectName: "resultsHeader.sortMenu"
                    contentItem: SkinMenuList {
                        implicitWidth: 180
                        Repeater {
                            model: header.presenter.sortOptions
                            delegate: SkinMenuEntry {
                                required property var modelData
                                width: parent ? parent.width : 0
                                title: modelData.title
                                checkable: true
                                checked: header.presenter.sort === modelData.value
                                onTriggered: header.presenter.sort = modelData.value
                            }
                        }
                    }
                }
            }

            ResultsToolButton {
                id: expandButton
                objectName: "resultsHeader.expandCollapse"
                symbol: "rectangle.expand.vertical"
                symbolSize: 13
                tooltip: Texts.t("展开 / 收起")
                pageFont: header.pageFont
                onClicked: expandMenu.openFor(expandButton, true)

                SkinMenu {
                    id: expandMenu
                    objectName: "resultsHeader.expandMenu"
                    contentItem: SkinMenuList {
                        implicitWidth: 200
                        SkinMenuEntry {
                            objectName: "resultsHeader.expandAll"
                            width: parent.width
                            title: Texts.t("展开全部分类与分组")
                            onTriggered: header.presenter.expandAll()
                        }
                        SkinMenuEntry {
                            objectName: "resultsHeader.collapseAll"
                            width: parent.width
                            title: Texts.t("收起全部分类与分组")
                            onTriggered: header.presenter.collapseAll()
                        }
                    }
                }
            }

            ResultsToolButton {
                objectName: "resultsHeader.reset"
                visible: header.presenter.showsReset
                text: Texts.t("重置筛选")
                pageFont: header.pageFont
                onClicked: {
                    header.presenter.resetFilters()
                    header.filtersReset()
                }
            }
        }
    }
}
