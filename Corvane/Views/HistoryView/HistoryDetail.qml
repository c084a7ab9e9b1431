pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// The right pane: the selected operation's header, its record table and the footer with the
// partial restore; a placeholder when no operation is listed.
SkinCard {
    id: pane

    required property HistoryPresenter presenter

    readonly property var detail: presenter.detail
    readonly property alias recordView: records
    readonly property string pageFont: Skin.style.fonts.page

    objectName: "historyDetail"
    cornerRadius: 12
    frostedTone: "cool"

    // Its parts are named, so the card builds its content at once; nothing replaces it.
    contentItem: Item { // qmllint disable deferred-property-id
        clip: true

        Column {
            objectName: "historyDetail.placeholder"
            visible: !pane.presenter.hasSelectedOperation
            anchors.centerIn: parent
            spacing: 8

            SkinSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "sidebar.left"
                size: 25
                color: Skin.palette.secondaryLabel
            }
            Text {
                text: Texts.t("选择左侧的一次清理操作")
                textFormat: Text.PlainText
                font.family: pane.pageFont
                font.pixelSize: Skin.style.text.headline.size
                font.weight: Skin.style.text.headline.weight
                color: Skin.palette.label
            }
        }

        ColumnLayout {
            visible: pane.presenter.hasSelectedOperation
            anchors.fill: parent
            spacing: 0

            // Header
            ColumnLayout {
                objectName: "historyDetail.header"
                spacing: 9
                Layout.fillWidth: true
                Layout.margins: 12

                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true

                    ColumnLayout {
                        spacing: 3

                        Text {
                            objectName: "historyDetail.date"
                            text: pane.detail.date || ""
                            textFormat: Text.PlainText
                            font.family: pane.pageFont
                            font.pixelSize: Skin.style.display.figureSmall
                            font.weight: Font.DemiBold
                            color: Skin.palette.label
                        }
                        RowLayout {
                            spacing: 6
                            Text {
                                objectName: "historyDetail.status"
                                text: pane.detail.statusLabel || ""
                                textFormat: Text.PlainText
                                font.family: Fonts.mono
                                font.pixelSize: Skin.style.size.small
                                font.bold: true
                                color: Skin.palette[pane.detail.statusTone || "secondaryLabel"]
                            }
                            Text {
                                objectName: "historyDetail.counts"
                                text: pane.detail.counts || ""
                                textFormat: Text.PlainText
                                font.family: pane.pageFont
                                font.pixelSize: Skin.style.size.small
                                color: Skin.palette.secondaryLabel
                            }
                            Text {
                                objectName: "historyDetail.daysLeft"
                                visible: pane.detail.daysLeftShown || false
                                text: pane.detail.daysLeftText || ""
                                textFormat: Text.PlainText
                                font.family: pane.pageFont
                                font.pixelSize: Skin.style.size.small
                                font.weight: Font.Medium
                                color: pane.detail.daysLeftUrgent ? Skin.palette.orange : Skin.palette.secondaryLabel
                            }
                        }
                    }

                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 8
                    }

                    SkinButton {
                        objectName: "historyDetail.restoreOperation"
                        visible: pane.detail.hasTrashedRecords || false
                        text: pane.detail.restoreOperationTitle || ""
                        enabled: pane.detail.canRestoreOperation || false
                        onClicked: pane.presenter.restoreWholeOperation()
                        Layout.alignment: Qt.AlignTop
                    }
                }

                T.AbstractButton {
                    id: selectAll
                    objectName: "historyDetail.selectAll"
                    visible: pane.detail.hasTrashedRecords || false
                    focusPolicy: Qt.StrongFocus
                    implicitWidth: implicitContentWidth
                    implicitHeight: implicitContentHeight
                    Accessible.role: Accessible.CheckBox
                    text: pane.detail.selectAllTitle || ""
                    Accessible.checked: pane.detail.selectAllChecked || false
                    onClicked: pane.presenter.toggleSelectAll()
                    Keys.onReturnPressed: pane.presenter.toggleSelectAll()
                    Keys.onEnterPressed: pane.presenter.toggleSelectAll()

                    contentItem: Row {
                        spacing: 5
                        SkinSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: pane.detail.selectAllChecked ? "checkmark.square.fill" : "square"
                            size: 11
                            color: Skin.palette.accent
                        }
                        Text {
                            text: selectAll.text
                            textFormat: Text.PlainText
                            font.family: pane.pageFont
                            font.pixelSize: Skin.style.size.secondary
                            font.weight: Font.Medium
                            color: Skin.palette.accent
                        }
                    }
                    SkinFocusRing {
                        control: selectAll
                    }
                }
            }

            SkinDivider { Layout.fillWidth: true }

            // Column titles
            Rectangle {
                color: SkinKit.fade(Skin.palette.panelBackground, 0.35)
                implicitHeight: titles.implicitHeight + 12
                Layout.fillWidth: true

                RowLayout {
                    id: titles
                    x: 12
                    y: 6
                    width: parent.width - 24
                    spacing: 8

                    component ColumnTitle: Text {
                        textFormat: Text.PlainText
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.small
                        font.bold: true
                        color: Skin.palette.secondaryLabel
                    }

                    ColumnTitle { text: Texts.t("文件"); Layout.fillWidth: true }
                    ColumnTitle { text: Texts.t("状态"); Layout.preferredWidth: 92 }
                    ColumnTitle {
                        text: Texts.t("大小")
                        horizontalAlignment: Text.AlignRight
                        Layout.preferredWidth: 72
                    }
                    Item { Layout.preferredWidth: 18 }
                    Item { Layout.preferredWidth: 22 }
                }
            }

            SkinDivider { Layout.fillWidth: true }

            ListView {
                // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
                // the rows changed by its old place, which is gone ("DelegateModel::cancel").
                cacheBuffer: 0
                id: records
                objectName: "historyDetail.records"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: pane.presenter.records
                Layout.fillWidth: true
                Layout.fillHeight: true
                ScrollBar.vertical: SkinScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                // One Tab stop: Up/Down (Home/End) move between the records, Left/Right
                // between the current record and its buttons (`part`); the record under the
                // ring is shown in the same turn it moves there.
                activeFocusOnTab: count > 0
                keyNavigationEnabled: false
                highlightFollowsCurrentItem: false
                Accessible.role: Accessible.List
                Accessible.name: Texts.t("文件")

                property int part: HistoryRecordRow.WholeRow

                onActiveFocusChanged: if (activeFocus) moveTo(currentIndex)
                Keys.onUpPressed: moveTo(currentIndex - 1)
                Keys.onDownPressed: moveTo(currentIndex + 1)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Home)
                        moveTo(0)
                    else if (event.key === Qt.Key_End)
                        moveTo(count - 1)
                    else
                        return
                    event.accepted = true
                }

                function moveTo(index) {
                    if (count === 0)
                        return
                    currentIndex = Math.max(0, Math.min(count - 1, index))
                    positionViewAtIndex(currentIndex, ListView.Contain)
                }

                delegate: FocusScope {
                    id: entry

                    required property int index
                    required property var model

                    width: records.width
                    implicitHeight: entryColumn.implicitHeight
                    height: implicitHeight

                    Column {
                        id: entryColumn
                        width: entry.width

                        HistoryRecordRow {
                            focus: true
                            table: records
                            current: entry.ListView.isCurrentItem
                            part: records.part
                            onPartRequested: chosen => records.part = chosen
                            width: entry.width
                            recordId: entry.model.recordId
                            name: entry.model.name
                            path: entry.model.path
                            category: entry.model.category
                            symbol: entry.model.symbol
                            failureShown: entry.model.failureShown
                            failureText: entry.model.failureText
                            failureTone: entry.model.failureTone
                            stateLabel: entry.model.stateLabel
                            stateCaption: entry.model.stateCaption
                            stateTone: entry.model.stateTone
                            selectable: entry.model.selectable
                            checked: entry.model.checked
                            checkLabel: entry.model.checkLabel
                            sizeText: entry.model.sizeText
                            revealPath: entry.model.revealPath
                            helpText: entry.model.helpText
                            menuOpen: entry.model.menuOpen
                            canClear: pane.detail.canClear || false
                            onToggled: pane.presenter.toggleRecord(recordId)
                            onRevealRequested: path => pane.presenter.reveal(path)
                            onActionsRequested: pane.presenter.openRecordActions(recordId)
                            onActionsDismissed: pane.presenter.dismissRecordActions(recordId)
                            onClearRequested: pane.presenter.requestHistoryRemoval(recordId)
                        }
                        SkinDivider {
                            width: entry.width
                            glowOpacity: 0.5
                        }
                    }
                }
            }

            SkinDivider { Layout.fillWidth: true }

            // Footer
            Item {
                objectName: "historyDetail.footer"
                implicitHeight: Math.max(restoreBar.implicitHeight, footerText.implicitHeight) + 24
                Layout.fillWidth: true

                RowLayout {
                    id: restoreBar
                    visible: pane.detail.showsRestoreBar || false
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10

                    Text {
                        objectName: "historyDetail.restoreBarText"
                        text: pane.detail.restoreBarText || ""
                        textFormat: Text.PlainText
                        font.family: pane.pageFont
                        font.pixelSize: Skin.style.size.small
                        color: Skin.palette.secondaryLabel
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    SkinButton {
                        objectName: "historyDetail.restoreSelected"
                        primary: true
                        text: Texts.t("恢复所选")
                        enabled: pane.detail.canRestoreSelected || false
                        // The button gives way once nothing is ticked: the focus goes back
                        // to the table rather than nowhere.
                        onClicked: {
                            const focused = activeFocus
                            pane.presenter.restoreSelected()
                            if (focused)
                                records.forceActiveFocus(Qt.OtherFocusReason)
                        }
                        Layout.leftMargin: 8
                    }
                }
                Text {
                    id: footerText
                    objectName: "historyDetail.footerText"
                    visible: !restoreBar.visible
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.detail.footerText || ""
                    textFormat: Text.PlainText
                    font.family: pane.pageFont
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                }
            }
        }
    }
}
