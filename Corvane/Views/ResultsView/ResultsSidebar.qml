pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The category column of the results page: all categories, then each category that has
// items matching the search, with count and size. Choosing one narrows the list.
Rectangle {
    id: sidebar

    required property ResultsPresenter presenter

    objectName: "resultsSidebar"
    color: SkinKit.fade(Skin.palette.label, 0.02)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Text {
            text: Texts.t("分类")
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.running
            font.weight: Font.DemiBold
            color: Skin.palette.secondaryLabel
            leftPadding: 12
            rightPadding: 12
            topPadding: 9
            bottomPadding: 9
        }

        ListView {
            // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
            // the rows changed by its old place, which is gone ("DelegateModel::cancel").
            cacheBuffer: 0
            id: list
            objectName: "resultsSidebar.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 1
            leftMargin: 6
            rightMargin: 6
            bottomMargin: 8
            boundsBehavior: Flickable.StopAtBounds
            model: sidebar.presenter.sidebar
            // Shown whenever the entries are taller than the column.
            ScrollBar.vertical: SkinScrollBar {
                policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            // Tab stops on the list; the arrows move, Space or Return chooses.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            Accessible.role: Accessible.List
            Accessible.name: Texts.t("分类")
            Keys.onSpacePressed: list.chooseCurrent()
            Keys.onReturnPressed: list.chooseCurrent()
            Keys.onEnterPressed: list.chooseCurrent()

            // The category of the current row, kept by the rows.
            property string currentCategory
            property bool hasCurrent: false

            function chooseCurrent() {
                if (list.hasCurrent)
                    sidebar.presenter.chooseCategory(list.currentCategory)
            }

            delegate: Item {
                id: entry

                required property string category
                required property string symbol
                required property string title
                required property string detailText
                required property bool highlighted
                required property int index

                objectName: "resultsSidebar.row." + (category.length > 0 ? category : "all")
                width: list.width - list.leftMargin - list.rightMargin
                implicitHeight: row.implicitHeight + 14

                Accessible.role: Accessible.Button
                Accessible.name: title
                Accessible.checked: highlighted
                Accessible.onPressAction: sidebar.presenter.chooseCategory(entry.category)

                readonly property bool isCurrent: ListView.isCurrentItem
                onIsCurrentChanged: entry.noteCurrent()
                onCategoryChanged: entry.noteCurrent()
                Component.onCompleted: entry.noteCurrent()
                function noteCurrent() {
                    if (!isCurrent)
                        return
                    list.currentCategory = category
                    list.hasCurrent = true
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: entry.highlighted ? SkinKit.fade(Skin.palette.accent, 0.13) : "transparent"
                }

                RowLayout {
                    id: row
                    x: 8
                    width: entry.width - 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    SkinSymbol {
                        Layout.preferredWidth: 18
                        name: entry.symbol
                        size: 13
                        color: entry.category.length > 0 ? Skin.palette.categoryTint(entry.category)
                                                         : Skin.palette.secondaryLabel
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            Layout.fillWidth: true
                            text: entry.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Skin.style.fonts.page
                            font.pixelSize: Skin.style.size.running
                            color: Skin.palette.label
                        }
                        Text {
                            objectName: "resultsSidebar.detail"
                            Layout.fillWidth: true
                            text: entry.detailText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.small
                            color: Skin.palette.secondaryLabel
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        list.currentIndex = entry.index
                        sidebar.presenter.chooseCategory(entry.category)
                    }
                }
                SkinFocusRing {
                    control: list
                    current: entry.isCurrent
                    spread: -1
                }
            }
        }
    }
}
