pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The app list block: search field, count and order above a grid of app cards, or a state
// message (scanning, nothing installed, nothing matching). A click chooses an app; with
// keyboard focus on the grid the arrow keys move the choice and Space or Return chooses.
Item {
    id: block

    required property UninstallerPagePresenter presenter

    readonly property color accent: Skin.palette.accent
    readonly property bool desktopControls: Skin.style.controlDesign === SkinStyle.DesktopDesign
    readonly property alias grid: grid
    readonly property alias search: search

    objectName: "uninstallerAppList"

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            Rectangle {
                implicitHeight: search.implicitHeight + 12
                radius: 6
                color: block.desktopControls ? Skin.palette.controlBackground : SkinKit.fade(Skin.palette.panelBackground, 0.78)
                border.width: 0.8
                border.color: block.desktopControls ? SkinKit.fade(Skin.palette.label, 0.15) : Skin.palette.glow
                Layout.fillWidth: true
                Layout.maximumWidth: 300

                TextInput {
                    id: search
                    objectName: "uninstallerAppList.search"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: TextInput.AlignVCenter
                    text: block.presenter.query
                    onTextEdited: block.presenter.query = text
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.label
                    selectionColor: SkinKit.fade(block.accent, 0.4)
                    clip: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: Texts.t("搜索应用名称或应用 ID")

                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: search.text.length === 0
                        text: Texts.t("搜索应用名称或应用 ID")
                        textFormat: Text.PlainText
                        font: search.font
                        color: Skin.palette.tertiaryLabel
                    }
                }
                SkinFocusRing {
                    control: search
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                objectName: "uninstallerAppList.count"
                text: block.presenter.countText
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
            // The order picker, a Tab stop between the search and the grid; its title "排序"
            // spoken only.
            SkinComboBox {
                objectName: "uninstallerAppList.sort"
                model: block.presenter.sortOptions
                currentIndex: block.presenter.sortIndex
                onActivated: index => block.presenter.sortIndex = index
                Accessible.name: Texts.t("排序")
                Layout.preferredWidth: 110
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0

            RowLayout {
                objectName: "uninstallerAppList.scanning"
                visible: block.presenter.listState === "scanning"
                x: 20
                y: 20
                spacing: 10
                SkinSpinner {
                    objectName: "uninstallerAppList.spinner"
                    running: parent.visible
                    color: block.accent
                    implicitWidth: 18
                    implicitHeight: 18
                }
                Text {
                    text: Texts.t("正在扫描已安装应用…")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.section
                    color: Skin.palette.secondaryLabel
                }
            }

            ColumnLayout {
                objectName: "uninstallerAppList.empty"
                visible: block.presenter.listState === "empty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 520)
                spacing: 8
                SkinSymbol {
                    name: "app"
                    size: 29
                    width: 29
                    height: 29
                    color: Skin.palette.secondaryLabel
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: Texts.t("没有找到第三方应用")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    objectName: "uninstallerAppList.emptyDetail"
                    text: block.presenter.emptyDetail
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            Text {
                objectName: "uninstallerAppList.noMatch"
                visible: block.presenter.listState === "noMatch"
                anchors.centerIn: parent
                text: Texts.t("没有匹配的应用")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
            }

            GridView {
                id: grid
                objectName: "uninstallerAppList.grid"
                visible: block.presenter.listState === "list"
                // Each cell carries its card and the 10-point gaps after it; the grid reaches one gap
                // past the block on the right and at the bottom, so the last column and row end at
                // the block's edge as the first begin (a single row fits without scrolling).
                anchors.fill: parent
                anchors.margins: 2
                anchors.rightMargin: 2 - 10
                anchors.bottomMargin: 2 - 10
                readonly property int columns: Math.max(1, Math.floor(width / 230))
                cellWidth: Math.floor(width / columns)
                cellHeight: 110
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                model: block.presenter.apps
                currentIndex: -1
                keyNavigationEnabled: true
                activeFocusOnTab: true
                ScrollBar.vertical: SkinScrollBar {
                    parent: grid.parent
                    anchors.top: grid.top
                    anchors.bottom: grid.bottom
                    anchors.bottomMargin: 10
                    anchors.right: grid.right
                    anchors.rightMargin: 10
                }
                Accessible.role: Accessible.List
                Accessible.name: Texts.t("应用")

                Keys.onSpacePressed: choose(currentIndex)
                Keys.onReturnPressed: openDetails(currentIndex)
                Keys.onEnterPressed: openDetails(currentIndex)
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0

                function choose(index) {
                    if (!block.presenter.cardsEnabled || index < 0 || index >= count)
                        return
                    // The list's get() hands back a map, whose keys qmllint cannot know.
                    // qmllint disable type
                    block.presenter.selectApp(block.presenter.apps.get(index).appId)
                    // qmllint enable type
                }
                // Return, like a double click, opens the app's detail sheet.
                function openDetails(index) {
                    if (!block.presenter.cardsEnabled || index < 0 || index >= count)
                        return
                    // As above: the keys of get()'s map are unknown to qmllint.
                    // qmllint disable type
                    block.presenter.openDetails(block.presenter.apps.get(index).appId)
                    // qmllint enable type
                }

                delegate: UninstallerAppCard {
                    id: appCard
                    required property int index
                    width: grid.cellWidth - 10
                    height: grid.cellHeight - 10
                    focused: grid.activeFocus && grid.currentIndex === index
                    enabled: block.presenter.cardsEnabled
                    onClicked: {
                        grid.currentIndex = index
                        grid.choose(index)
                    }
                    onDoubleClicked: {
                        grid.currentIndex = index
                        grid.openDetails(index)
                    }
                    SkinFocusRing {
                        control: grid
                        current: grid.currentIndex === appCard.index
                    }
                }
            }
        }
    }
}
