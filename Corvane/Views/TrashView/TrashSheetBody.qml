pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The scrolling middle of the authorization sheet: the running panel, the summary, the
// entries with their results, the warning, the completion note and the diagnostics.
ScrollView {
    id: body

    required property TrashSheetPresenter presenter
    required property TrashDress dress
    // Whether the diagnostics are open: the sheet keeps it, the body asks to flip it.
    required property bool showsDiagnostics
    // The sheet's colour for a tint name (accent, green, orange, secondary).
    required property var tintOf

    // Whether the sheet itself holds the keyboard (as when it is presented).
    required property bool sheetFocused

    signal diagnosticsToggled()

    // While the daemon waits for approval the keyboard is on "批准辅助服务": once the run gets
    // there (the start button that held it is hidden, and would keep it) and whenever the
    // sheet takes the keyboard then.
    readonly property bool waitsForApproval: presenter.showsApproveHelper
    onWaitsForApprovalChanged: focusApproval()
    onSheetFocusedChanged: if (sheetFocused) focusApproval()
    function focusApproval() {
        if (waitsForApproval)
            approveHelper.forceActiveFocus(Qt.TabFocusReason)
    }

    readonly property SkinPalette colors: Skin.palette

    clip: true
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    ColumnLayout {
        width: body.availableWidth - 3
        spacing: 16

        // Running panel
        ColumnLayout {
            objectName: "trashSheet.runningPanel"
            visible: body.presenter.showsRunningPanel
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 11
            SkinSpinner {
                implicitWidth: 28
                implicitHeight: 28
                Layout.alignment: Qt.AlignHCenter
                running: parent.visible
                color: body.colors.accent
            }
            Text {
                objectName: "trashSheet.runningText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: body.presenter.runningText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: body.colors.secondaryLabel
            }
            TrashUtilityButton {
                id: approveHelper
                objectName: "trashSheet.approveHelper"
                Layout.alignment: Qt.AlignHCenter
                visible: body.presenter.showsApproveHelper
                text: Texts.t("批准辅助服务")
                symbol: "checkmark.shield"
                onClicked: body.presenter.approveHelper()
            }
        }

        // Summary
        RowLayout {
            objectName: "trashSheet.summary"
            visible: body.presenter.showsSummary
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 24
            ColumnLayout {
                spacing: 4
                Text {
                    objectName: "trashSheet.removedCount"
                    text: body.presenter.removedCountText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.display.sheetFigure
                    font.weight: Font.DemiBold
                    color: body.colors.label
                }
                Text {
                    text: Texts.t("已彻底删除")
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: body.colors.secondaryLabel
                }
            }
            ColumnLayout {
                spacing: 4
                Text {
                    objectName: "trashSheet.removedBytes"
                    text: body.presenter.removedBytesText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.display.sheetFigure
                    font.weight: Font.DemiBold
                    color: body.colors.label
                }
                Text {
                    text: Texts.t("已删除项目的扫描占用")
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: body.colors.secondaryLabel
                }
            }
        }

        // Entry list
        Item {
            objectName: "trashSheet.entryList"
            Layout.fillWidth: true
            implicitHeight: entryColumn.implicitHeight
            // The outline is centred on the list's edge, so the surface stands a pixel outside it.
            SkinSurface {
                anchors.fill: parent
                anchors.margins: -1
                inset: 1
                shape: SkinSurface.ContinuousRect
                radius: body.dress.sessionListRadius
                fills: [SkinKit.fade(body.colors.accent, 0.035)]
                stroke: body.colors.glow.a > 0 ? body.colors.glow : body.colors.separator
                strokeWidth: 1
            }
            Column {
                id: entryColumn
                x: 12
                width: parent.width - 24
                RowLayout {
                    width: parent.width
                    height: implicitHeight + 22
                    Text {
                        text: Texts.t("本次确认范围")
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.secondary
                        color: body.colors.secondaryLabel
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    Text {
                        objectName: "trashSheet.listTotal"
                        text: body.presenter.listTotal
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.secondary
                        color: body.colors.secondaryLabel
                    }
                }
                Repeater {
                    model: body.presenter.entries
                    delegate: Column {
                        id: entry
                        required property var modelData
                        // Beside the 28-point symbol and the size, 10 points apart.
                        readonly property real nameWidth: Math.max(0, width - 28 - 2 * 10 - entrySize.implicitWidth)
                        width: entryColumn.width
                        SkinDivider { width: parent.width }
                        RowLayout {
                            width: parent.width
                            height: Math.max(34, texts.implicitHeight) + 20
                            spacing: 10
                            SkinSymbol {
                                Layout.preferredWidth: 28
                                Layout.preferredHeight: 34
                                size: 18
                                name: entry.modelData.symbol
                                color: body.colors.accent
                                Accessible.ignored: true
                            }
                            ColumnLayout {
                                id: texts
                                Layout.fillWidth: true
                                // Its own height, centred in the row: the name right above its result.
                                Layout.fillHeight: false
                                Layout.alignment: Qt.AlignVCenter
                                spacing: 3
                                // At most two lines, shortened in the middle.
                                Text {
                                    objectName: "trashSheet.entryName"
                                    // The room the row leaves beside the symbol and the size, never
                                    // the shortened name's own width; the height of its lines there.
                                    Layout.preferredWidth: entry.nameWidth
                                    Layout.preferredHeight: contentHeight
                                    text: SkinKit.middleElided(entry.modelData.name, font, entry.nameWidth, 2)
                                    textFormat: Text.PlainText
                                    wrapMode: Text.WrapAnywhere
                                    maximumLineCount: 2
                                    font.family: Skin.style.fonts.page
                                    font.pixelSize: Skin.style.size.running
                                    font.weight: Font.Medium
                                    color: body.colors.label
                                    HoverHandler { id: nameHover }
                                    SkinToolTip {
                                        visible: nameHover.hovered
                                        text: entry.modelData.path
                                    }
                                }
                                Text {
                                    objectName: "trashSheet.entryResult"
                                    text: entry.modelData.resultText
                                    font.family: Skin.style.fonts.page
                                    font.pixelSize: Skin.style.size.secondary
                                    color: {
                                        const tint = body.tintOf
                                        return tint(entry.modelData.resultTint)
                                    }
                                }
                            }
                            Text {
                                id: entrySize
                                text: entry.modelData.bytesText
                                font.family: Skin.style.fonts.page
                                font.pixelSize: Skin.style.size.secondary
                                color: body.colors.secondaryLabel
                            }
                        }
                    }
                }
            }
        }

        // Review warning
        RowLayout {
            objectName: "trashSheet.reviewWarning"
            visible: body.presenter.showsReviewWarning
            Layout.fillWidth: true
            spacing: 6
            SkinSymbol {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 12
                implicitHeight: 12
                size: 12
                name: "exclamationmark.triangle"
                color: body.colors.orange
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Texts.t("授权后将直接彻底删除，无法恢复。")
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: body.colors.orange
            }
        }

        Text {
            objectName: "trashSheet.completionNote"
            visible: body.presenter.showsCompletionNote
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Texts.t("系统可用空间可能稍后更新。其他项目未被删除。")
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.running
            color: body.colors.secondaryLabel
        }

        // Diagnostics
        ColumnLayout {
            objectName: "trashSheet.diagnostics"
            visible: body.presenter.showsDiagnostics
            Layout.fillWidth: true
            spacing: 0
            AbstractButton {
                objectName: "trashSheet.diagnosticsToggle"
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight + 4
                onClicked: body.diagnosticsToggled()
                Accessible.name: Texts.t("查看诊断")
                contentItem: Row {
                    spacing: 4
                    SkinSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        size: 10
                        name: body.showsDiagnostics ? "chevron.down" : "chevron.right"
                        color: body.colors.secondaryLabel
                    }
                    Text {
                        text: Texts.t("查看诊断")
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.secondary
                        color: body.colors.label
                    }
                }
                background: Item {}
                SkinFocusRing {}
            }
            TextEdit {
                objectName: "trashSheet.diagnosticsText"
                visible: body.showsDiagnostics
                Layout.fillWidth: true
                Layout.topMargin: 6
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: body.presenter.diagnosticsText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: body.colors.secondaryLabel
            }
        }
    }
}
