pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// Under the header once a scan has started: the progress panel while a scan runs, else the
// summary (what may be cleaned, the tools' status, the scope button); then the model's
// message and the notices for tools that run and folders that could not be read.
ColumnLayout {
    id: section

    required property AIToolsPagePresenter presenter
    required property AIToolsDress dress

    readonly property bool scanning: presenter.phase === "scanning"

    objectName: "aiToolsView.status"
    spacing: 10

    SkinCard {
        objectName: "aiToolsView.progressPanel"
        visible: section.scanning
        cornerRadius: 12
        Layout.fillWidth: true
        contentItem: ColumnLayout {
            spacing: 9
            RowLayout {
                spacing: 10
                Layout.margins: 15
                Layout.bottomMargin: 0
                SkinSpinner {
                    running: section.scanning
                    implicitWidth: 16
                    implicitHeight: 16
                }
                Text {
                    text: section.presenter.progressTitle
                    textFormat: Text.PlainText
                    font.family: section.dress.pageFamily
                    font.pixelSize: Skin.style.size.emphasis
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                // A spacer of at least 8 stands before the counter, with the row's spacing on both sides.
                Text {
                    objectName: "aiToolsView.progressCounter"
                    Layout.leftMargin: 18
                    text: section.presenter.progressCounter
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
            }
            SkinProgressBar {
                value: section.presenter.progressFraction
                total: 1
                Layout.fillWidth: true
                Layout.leftMargin: 15
                Layout.rightMargin: 15
            }
            RowLayout {
                spacing: 8
                Layout.leftMargin: 15
                Layout.rightMargin: 15
                Layout.bottomMargin: 15
                Text {
                    text: section.presenter.visitedText
                    textFormat: Text.PlainText
                    font.family: section.dress.pageFamily
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                Text {
                    objectName: "aiToolsView.stageTimer"
                    visible: text.length > 0
                    text: section.presenter.stageText
                    textFormat: Text.PlainText
                    font.family: section.dress.pageFamily
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }
                Text {
                    text: Texts.t("扫描在后台进行，不会删除文件。")
                    textFormat: Text.PlainText
                    font.family: section.dress.pageFamily
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                }
            }
        }
    }

    SkinCard {
        id: summary
        objectName: "aiToolsView.summaryPanel"
        visible: !section.scanning
        cornerRadius: 12
        Layout.fillWidth: true

        readonly property bool stacked: width < totals.implicitWidth + lines.implicitWidth + scopeButton.implicitWidth + 110

        // The content's ids make it immediate, not deferred; nothing needs the deferral.
        // qmllint disable deferred-property-id
        contentItem: GridLayout {
            // qmllint enable deferred-property-id
            columns: summary.stacked ? 1 : 5
            columnSpacing: 20
            rowSpacing: 12

            RowLayout {
                spacing: summary.stacked ? 18 : 20
                Layout.margins: 16
                Layout.rightMargin: summary.stacked ? 16 : 0
                Layout.bottomMargin: summary.stacked ? 0 : 16
                Layout.columnSpan: summary.stacked ? 1 : 3

                ColumnLayout {
                    id: totals
                    spacing: 3
                    RowLayout {
                        spacing: 4
                        SkinSymbol {
                            implicitWidth: size
                            implicitHeight: size
                            size: Skin.style.size.secondary
                            name: "internaldrive"
                            color: Skin.palette.secondaryLabel
                        }
                        Text {
                            text: Texts.t("本次可清理")
                            textFormat: Text.PlainText
                            font.family: section.dress.pageFamily
                            font.pixelSize: Skin.style.size.secondary
                            color: Skin.palette.secondaryLabel
                        }
                    }
                    Text {
                        objectName: "aiToolsView.available"
                        text: section.presenter.availableText
                        textFormat: Text.PlainText
                        font.family: Fonts.rounded
                        font.pixelSize: Skin.style.display.welcomeTitle
                        font.weight: Font.DemiBold
                        color: section.dress.accentFigures ? Skin.palette.accent : Skin.palette.label
                    }
                }
                Rectangle {
                    implicitWidth: 1
                    implicitHeight: 44
                    color: Skin.palette.glow
                }
                ColumnLayout {
                    id: lines
                    spacing: 4
                    Layout.fillWidth: true
                    Text {
                        text: section.presenter.toolsLine
                        textFormat: Text.PlainText
                        font.family: section.dress.pageFamily
                        font.pixelSize: Skin.style.size.running
                        font.weight: Font.Medium
                        color: Skin.palette.label
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Text {
                        text: section.presenter.scanStateLine
                        textFormat: Text.PlainText
                        font.family: section.dress.pageFamily
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "aiToolsView.missingTools"
                        visible: text.length > 0
                        text: section.presenter.missingToolsNote
                        textFormat: Text.PlainText
                        font.family: section.dress.pageFamily
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
            Item {
                visible: !summary.stacked
                Layout.fillWidth: true
                Layout.minimumWidth: 12
            }
            SkinButton {
                id: scopeButton
                objectName: "aiToolsView.scopeButton"
                text: Texts.t("扫描范围")
                symbol: "shield.checkered"
                onClicked: section.presenter.showsScope = true
                Layout.margins: 16
                Layout.topMargin: summary.stacked ? 0 : 16
                Layout.leftMargin: summary.stacked ? 16 : 0
                SkinToolTip {
                    visible: scopeButton.hovered
                    text: Texts.t("查看支持的路径、保留期与受保护内容")
                }
            }
        }
    }

    Item {
        objectName: "aiToolsView.message"
        visible: section.presenter.message.length > 0
        SkinSurface {
            anchors.fill: parent
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [SkinKit.fade(Skin.palette.accent, 0.07)]
        }
        implicitHeight: messageText.implicitHeight + 20
        Layout.fillWidth: true
        Text {
            id: messageText
            x: 10
            y: 10
            width: parent.width - 20
            text: section.presenter.message
            textFormat: Text.PlainText
            font.family: section.dress.pageFamily
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
        }
    }

    Item {
        objectName: "aiToolsView.blockedNotice"
        visible: section.presenter.blockedLines.length > 0
        SkinSurface {
            anchors.fill: parent
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [SkinKit.fade(Skin.palette.orange, 0.09)]
        }
        implicitHeight: blockedColumn.implicitHeight + 20
        Layout.fillWidth: true
        Column {
            id: blockedColumn
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 4
            Repeater {
                model: section.presenter.blockedLines
                delegate: Row {
                    id: blockedLine
                    required property string modelData
                    spacing: 5
                    width: blockedColumn.width
                    SkinSymbol {
                        width: size
                        height: size
                        size: Skin.style.size.secondary
                        name: "pause.circle"
                        color: Skin.palette.orange
                    }
                    Text {
                        width: blockedLine.width - 20
                        text: blockedLine.modelData
                        textFormat: Text.PlainText
                        font.family: section.dress.pageFamily
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.orange
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    Item {
        objectName: "aiToolsView.warningNotice"
        visible: section.presenter.warningText.length > 0
        SkinSurface {
            anchors.fill: parent
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [SkinKit.fade(Skin.palette.orange, 0.08)]
        }
        implicitHeight: warningRow.implicitHeight + 20
        Layout.fillWidth: true
        RowLayout {
            id: warningRow
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 5
            SkinSymbol {
                implicitWidth: size
                implicitHeight: size
                size: Skin.style.size.secondary
                name: "exclamationmark.triangle"
                color: Skin.palette.orange
            }
            Text {
                text: section.presenter.warningText
                textFormat: Text.PlainText
                font.family: section.dress.pageFamily
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.orange
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
