pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The card of clean units, grouped by kind. A row's check box adds the unit to the clean; a
// click on the rest of the row shows it in the detail pane. With keyboard focus on the list
// the arrow keys move between units, Space ticks and Return shows the current one.
// `scrollsBody`: the rows scroll inside the card (side by side) or stand at full height.
ColumnLayout {
    id: list

    required property AIToolsPagePresenter presenter
    required property AIToolsDress dress
    property bool scrollsBody: true
    // The copy of the list that is on screen takes the keyboard.
    property bool active: true

    readonly property alias rows: rows

    objectName: "aiToolsView.unitList"
    spacing: 0

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.leftMargin: 13
        Layout.rightMargin: 13
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        Text {
            text: Texts.t("清理项目")
            textFormat: Text.PlainText
            font.family: list.dress.pageFamily
            font.pixelSize: Skin.style.size.running
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }
        Text {
            objectName: "aiToolsView.listCount"
            text: list.presenter.listCountText
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Text {
            text: Texts.t("占用")
            textFormat: Text.PlainText
            font.family: list.dress.pageFamily
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
        }
    }
    SkinDivider {
        Layout.fillWidth: true
    }

    Text {
        objectName: "aiToolsView.listNotice"
        visible: text.length > 0
        text: list.presenter.listNotice
        textFormat: Text.PlainText
        font.family: list.dress.pageFamily
        font.pixelSize: Skin.style.size.running
        color: Skin.palette.secondaryLabel
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.margins: 24
    }

    ListView {
        // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
        // the rows changed by its old place, which is gone ("DelegateModel::cancel").
        cacheBuffer: 0
        id: rows
        objectName: list.active ? "aiToolsView.rows" : "aiToolsView.inactiveRows"
        model: list.presenter.rows
        interactive: list.scrollsBody
        clip: list.scrollsBody
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        activeFocusOnTab: list.active && count > 0
        currentIndex: -1
        implicitHeight: contentHeight
        Layout.fillWidth: true
        Layout.fillHeight: list.scrollsBody
        Layout.preferredHeight: list.scrollsBody ? -1 : contentHeight
        Layout.minimumHeight: 0
        ScrollBar.vertical: SkinScrollBar {
            policy: list.scrollsBody ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        Accessible.role: Accessible.List
        Accessible.name: Texts.t("清理项目")

        // The next unit row from `from` in the direction `step`, or `from` when none.
        function unitIndex(from: int, step: int): int {
            for (let i = from + step; i >= 0 && i < count; i += step) {
                const row = list.presenter.rows.get(i)
                if (!row.isHeader)
                    return i
            }
            return from
        }
        function currentRow(): var {
            return currentIndex >= 0 ? list.presenter.rows.get(currentIndex) : null
        }

        onActiveFocusChanged: if (activeFocus && currentIndex < 0) currentIndex = unitIndex(-1, 1)
        Keys.onDownPressed: currentIndex = unitIndex(currentIndex, 1)
        Keys.onUpPressed: currentIndex = unitIndex(currentIndex < 0 ? count : currentIndex, -1)
        Keys.onSpacePressed: {
            const row = currentRow()
            if (row && !row.isHeader)
                list.presenter.toggle(row.rowID)
        }
        Keys.onReturnPressed: {
            const row = currentRow()
            if (row && !row.isHeader)
                list.presenter.focus(row.rowID)
        }

        delegate: Item {
            id: row

            required property int index
            required property string rowID
            required property bool isHeader
            required property string title
            required property string detail
            required property string symbol
            required property string sizeText
            required property string statusText
            required property bool statusAccent
            required property bool selected
            required property bool focused
            required property bool blocked
            required property string checkName


            objectName: "aiToolsView.row." + rowID
            width: rows.width
            implicitHeight: isHeader ? headerRow.implicitHeight + 12 : unitRow.implicitHeight + 18

            // Group header
            Rectangle {
                anchors.fill: parent
                visible: row.isHeader
                color: SkinKit.fade(Skin.palette.panelBackground, 0.5)
                RowLayout {
                    id: headerRow
                    anchors.fill: parent
                    anchors.leftMargin: 13
                    anchors.rightMargin: 13
                    spacing: 8
                    Text {
                        text: row.title
                        textFormat: Text.PlainText
                        font.family: list.dress.pageFamily
                        font.pixelSize: Skin.style.size.small
                        font.weight: Font.DemiBold
                        color: Skin.palette.secondaryLabel
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 8
                    }
                    Text {
                        text: row.detail
                        textFormat: Text.PlainText
                        font.family: list.dress.pageFamily
                        font.pixelSize: Skin.style.size.small
                        color: Skin.palette.secondaryLabel
                    }
                }
            }

            // Unit row
            Item {
                anchors.fill: parent
                visible: !row.isHeader
                opacity: row.blocked ? 0.68 : 1

                Rectangle {
                    anchors.fill: parent
                    color: row.selected ? SkinKit.fade(Skin.palette.accent, 0.08)
                                        : row.focused ? SkinKit.fade(Skin.palette.panelBackground, 0.55) : "transparent"
                }
                Rectangle {
                    visible: row.focused
                    width: 3
                    height: parent.height
                    color: Skin.palette.accent
                }
                SkinDivider {
                    anchors.bottom: parent.bottom
                    width: parent.width
                }

                // The summary column is the row's button: the check box, the kind tile and the
                // size column beside it do not show the unit.
                MouseArea {
                    objectName: "aiToolsView.summary." + row.rowID
                    x: unitRow.x + summaryColumn.x
                    y: unitRow.y + summaryColumn.y
                    width: summaryColumn.width
                    height: summaryColumn.height
                    Accessible.role: Accessible.ListItem
                    Accessible.name: row.title
                    onClicked: {
                        rows.currentIndex = row.index
                        list.presenter.focus(row.rowID)
                    }
                }
                SkinFocusRing {
                    control: rows
                    current: rows.currentIndex === row.index
                    spread: -2
                }

                RowLayout {
                    id: unitRow
                    anchors.fill: parent
                    anchors.leftMargin: 11
                    anchors.rightMargin: 11
                    spacing: 9

                    Item {
                        objectName: "aiToolsView.check." + row.rowID
                        implicitWidth: 20
                        implicitHeight: 28
                        enabled: !row.blocked && list.presenter.checksEnabled
                        opacity: enabled ? 1 : 0.5
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: row.checkName
                        Accessible.checked: row.selected
                        SkinSymbol {
                            visible: !list.dress.textChecks
                            anchors.centerIn: parent
                            width: size
                            height: size
                            size: Skin.style.size.section
                            name: row.selected ? "checkmark.square.fill" : "square"
                            color: row.selected ? Skin.palette.accent : Skin.palette.secondaryLabel
                        }
                        Text {
                            visible: list.dress.textChecks
                            anchors.centerIn: parent
                            text: row.selected ? "[x]" : "[ ]"
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.secondary
                            font.bold: true
                            color: row.selected ? Skin.palette.accent : Skin.palette.secondaryLabel
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                rows.currentIndex = row.index
                                list.presenter.toggle(row.rowID)
                            }
                        }
                    }

                    SkinSurface {
                        implicitWidth: 25
                        implicitHeight: 27
                        shape: SkinSurface.ContinuousRect
                        radius: 6
                        fills: [SkinKit.fade(Skin.palette.panelBackground, 0.7)]
                        SkinSymbol {
                            anchors.centerIn: parent
                            width: size
                            height: size
                            size: Skin.style.size.running
                            name: row.symbol
                            color: row.blocked ? Skin.palette.secondaryLabel : Skin.palette.accent
                        }
                    }

                    ColumnLayout {
                        id: summaryColumn
                        spacing: 3
                        Layout.fillWidth: true
                        RowLayout {
                            spacing: 6
                            Layout.fillWidth: true
                            Text {
                                text: row.title
                                textFormat: Text.PlainText
                                font.family: list.dress.pageFamily
                                font.pixelSize: Skin.style.size.running
                                font.weight: Font.Medium
                                color: Skin.palette.label
                                elide: Text.ElideRight
                                Layout.fillWidth: !row.blocked
                            }
                            Text {
                                visible: row.blocked
                                text: Texts.t("已跳过")
                                textFormat: Text.PlainText
                                font.family: list.dress.pageFamily
                                font.pixelSize: Skin.style.size.tag
                                color: Skin.palette.orange
                                Layout.fillWidth: true
                            }
                        }
                        Text {
                            text: row.detail
                            textFormat: Text.PlainText
                            font.family: list.dress.pageFamily
                            font.pixelSize: Skin.style.size.small
                            color: Skin.palette.secondaryLabel
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }

                    ColumnLayout {
                        objectName: "aiToolsView.size." + row.rowID
                        spacing: 2
                        Layout.minimumWidth: 58
                        Text {
                            text: row.sizeText
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.secondary
                            font.weight: Font.Medium
                            color: Skin.palette.label
                            Layout.alignment: Qt.AlignRight
                        }
                        Text {
                            text: row.statusText
                            textFormat: Text.PlainText
                            font.family: list.dress.pageFamily
                            font.pixelSize: Skin.style.size.tag
                            color: row.statusAccent ? Skin.palette.accent : Skin.palette.secondaryLabel
                            Layout.alignment: Qt.AlignRight
                        }
                    }
                }
            }
        }
    }

    Item {
        visible: !list.scrollsBody && rows.count === 0 && list.presenter.listNotice.length === 0
        Layout.fillHeight: list.scrollsBody
    }

    SkinDivider {
        Layout.fillWidth: true
    }
    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        Layout.leftMargin: 13
        Layout.rightMargin: 13
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        SkinSymbol {
            implicitWidth: size
            implicitHeight: size
            size: Skin.style.size.tag
            name: "cursorarrow.click"
            color: Skin.palette.secondaryLabel
        }
        Text {
            text: Texts.t("点击查看详情，勾选后才加入清理")
            textFormat: Text.PlainText
            font.family: list.dress.pageFamily
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
