pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The scope sheet: per tool its state from the last scan and each of its rules with their
// places, age limit and what stays protected; then what is kept and what is not supported.
// It only reads; "知道了" or Escape closes it.
ConsoleSheetChrome {
    id: sheet

    required property AIToolsPagePresenter presenter
    required property AIToolsDress dress
    readonly property alias doneButton: doneButton

    objectName: "aiToolsView.scope"
    showsHazard: true
    focus: true
    Keys.onEscapePressed: sheet.presenter.showsScope = false

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 14

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 20
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    text: Texts.t("扫描范围与保留内容")
                    textFormat: Text.PlainText
                    font.family: sheet.dress.headingFamily
                    font.pixelSize: Skin.style.display.detailTitle
                    font.bold: true
                    color: Skin.palette.label
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    text: Texts.t("仅检查已确认的缓存与更新目录，以及超过保留期的诊断日志。")
                    textFormat: Text.PlainText
                    font.family: sheet.dress.pageFamily
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            SkinButton {
                id: doneButton
                objectName: "aiToolsView.scopeDone"
                text: Texts.t("知道了")
                focus: true
                onClicked: sheet.presenter.showsScope = false
                Layout.alignment: Qt.AlignTop
            }
        }

        ListView {
            id: scopeList
            objectName: "aiToolsView.scopeList"
            model: sheet.presenter.scopeRows
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            // The content's own bottom padding.
            bottomMargin: 4
            ScrollBar.vertical: SkinScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: Item {
                id: row

                required property int index
                required property string rowID
                required property string kind
                required property string glyph
                required property string title
                required property string detail
                required property string paths
                required property string protection

                objectName: "aiToolsView.scope." + rowID
                width: scopeList.width - 12
                // Sections stand 12 apart: 4 above a later tool's header, on the list's spacing of 8.
                readonly property real sectionGap: index > 0 ? 4 : 0
                implicitHeight: kind === "tool" ? toolRow.implicitHeight + sectionGap
                              : kind === "rule" ? ruleCard.implicitHeight
                              : kind === "retention" ? retention.implicitHeight + 4 : noteText.implicitHeight

                RowLayout {
                    id: toolRow
                    visible: row.kind === "tool"
                    y: row.sectionGap
                    width: parent.width
                    spacing: 8
                    SkinSurface {
                        implicitWidth: 22
                        implicitHeight: 22
                        shape: SkinSurface.ContinuousRect
                        radius: 5
                        fills: [SkinKit.fade(Skin.palette.panelBackground, 0.7)]
                        Text {
                            anchors.centerIn: parent
                            text: row.glyph
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.small
                            font.bold: true
                            color: Skin.palette.accent
                        }
                    }
                    Text {
                        text: row.title
                        textFormat: Text.PlainText
                        font.family: sheet.dress.pageFamily
                        font.pixelSize: Skin.style.size.emphasis
                        font.weight: Font.DemiBold
                        color: Skin.palette.label
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "aiToolsView.scopeStatus." + row.rowID
                        text: row.detail
                        textFormat: Text.PlainText
                        font.family: sheet.dress.pageFamily
                        font.pixelSize: Skin.style.size.small
                        color: Skin.palette.secondaryLabel
                    }
                }

                SkinSurface {
                    id: ruleCard
                    visible: row.kind === "rule"
                    width: parent.width
                    shape: SkinSurface.ContinuousRect
                    radius: 7
                    fills: [SkinKit.fade(Skin.palette.panelBackground, 0.45)]
                    implicitHeight: ruleColumn.implicitHeight + 18
                    ColumnLayout {
                        id: ruleColumn
                        x: 9
                        y: 9
                        width: parent.width - 18
                        spacing: 3
                        RowLayout {
                            Layout.fillWidth: true
                            Text {
                                text: row.title
                                textFormat: Text.PlainText
                                font.family: sheet.dress.pageFamily
                                font.pixelSize: Skin.style.size.secondary
                                font.weight: Font.Medium
                                color: Skin.palette.label
                                Layout.fillWidth: true
                            }
                            Text {
                                text: row.detail
                                textFormat: Text.PlainText
                                font.family: sheet.dress.pageFamily
                                font.pixelSize: Skin.style.size.small
                                color: Skin.palette.secondaryLabel
                            }
                        }
                        Text {
                            text: row.paths
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.small
                            color: Skin.palette.secondaryLabel
                            wrapMode: Text.WrapAnywhere
                            Layout.fillWidth: true
                        }
                        Text {
                            text: row.protection
                            textFormat: Text.PlainText
                            font.family: sheet.dress.pageFamily
                            font.pixelSize: Skin.style.size.small
                            color: Skin.palette.secondaryLabel
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }

                SkinSurface {
                    id: retention
                    objectName: "aiToolsView.scopeRetention"
                    visible: row.kind === "retention"
                    y: 4
                    width: parent.width
                    shape: SkinSurface.ContinuousRect
                    radius: 8
                    fills: [SkinKit.fade(Skin.palette.accent, 0.06)]
                    implicitHeight: retentionColumn.implicitHeight + 20
                    ColumnLayout {
                        id: retentionColumn
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 5
                        Text {
                            text: row.title
                            textFormat: Text.PlainText
                            font.family: sheet.dress.pageFamily
                            font.pixelSize: Skin.style.size.secondary
                            font.weight: Font.DemiBold
                            color: Skin.palette.label
                        }
                        Text {
                            text: row.detail
                            textFormat: Text.PlainText
                            font.family: sheet.dress.pageFamily
                            font.pixelSize: Skin.style.size.small
                            color: Skin.palette.secondaryLabel
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }

                Text {
                    id: noteText
                    visible: row.kind === "note"
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    font.family: sheet.dress.pageFamily
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.orange
                    wrapMode: Text.Wrap
                }
            }
        }

    }
}
