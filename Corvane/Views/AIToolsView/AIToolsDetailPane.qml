pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The detail pane of the focused unit: tool, kind, title, size and status; what cleaning
// does and keeps; where it lives (each path can be copied); the items it holds; and when an
// item is included. `scrollsBody`: the body scrolls inside the card (side by side) or stands
// at full height.
ColumnLayout {
    id: pane

    required property AIToolsPagePresenter presenter
    required property AIToolsDress dress
    property bool scrollsBody: true
    property bool filesExpanded: false

    objectName: "aiToolsView.detail"
    spacing: 0

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        Text {
            text: Texts.t("项目详情")
            textFormat: Text.PlainText
            font.family: pane.dress.pageFamily
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        SkinSurface {
            objectName: "aiToolsView.detailBadge"
            visible: pane.presenter.hasDetail
            shape: SkinSurface.ContinuousRect
            radius: 4
            fills: [pane.presenter.detailTicked ? SkinKit.fade(Skin.palette.accent, 0.12)
                                                : SkinKit.fade(Skin.palette.panelBackground, 0.6)]
            implicitWidth: badgeText.implicitWidth + 12
            implicitHeight: badgeText.implicitHeight + 4
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: pane.presenter.detailTicked ? Texts.t("已加入清理") : Texts.t("未加入清理")
                textFormat: Text.PlainText
                font.family: pane.dress.pageFamily
                font.pixelSize: Skin.style.size.tag
                color: pane.presenter.detailTicked ? Skin.palette.accent : Skin.palette.secondaryLabel
            }
        }
    }
    SkinDivider {
        Layout.fillWidth: true
    }

    Flickable {
        id: body
        objectName: "aiToolsView.detailBody"
        interactive: pane.scrollsBody
        clip: pane.scrollsBody
        contentWidth: width
        contentHeight: bodyColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        implicitHeight: bodyColumn.implicitHeight
        Layout.fillWidth: true
        Layout.fillHeight: pane.scrollsBody
        Layout.preferredHeight: pane.scrollsBody ? -1 : bodyColumn.implicitHeight
        Layout.minimumHeight: 0
        ScrollBar.vertical: SkinScrollBar {
            policy: pane.scrollsBody ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: bodyColumn
            width: body.width
            spacing: 0

            Text {
                objectName: "aiToolsView.detailPlaceholder"
                visible: !pane.presenter.hasDetail
                text: Texts.t("点击清理项目查看详情")
                textFormat: Text.PlainText
                font.family: pane.dress.pageFamily
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.margins: 20
            }

            // Summary
            ColumnLayout {
                visible: pane.presenter.hasDetail
                spacing: 8
                Layout.fillWidth: true
                Layout.margins: 14
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    SkinSurface {
                        implicitWidth: 22
                        implicitHeight: 22
                        shape: SkinSurface.ContinuousRect
                        radius: 5
                        fills: [SkinKit.fade(Skin.palette.panelBackground, 0.75)]
                        Text {
                            anchors.centerIn: parent
                            text: pane.presenter.detailGlyph
                            textFormat: Text.PlainText
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.small
                            font.bold: true
                            color: Skin.palette.accent
                        }
                    }
                    Text {
                        text: pane.presenter.detailToolName
                        textFormat: Text.PlainText
                        font.family: pane.dress.pageFamily
                        font.pixelSize: Skin.style.size.small
                        color: Skin.palette.secondaryLabel
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Text {
                        text: pane.presenter.detailKindLabel
                        textFormat: Text.PlainText
                        font.family: pane.dress.pageFamily
                        font.pixelSize: Skin.style.size.tag
                        color: Skin.palette.secondaryLabel
                    }
                }
                Text {
                    objectName: "aiToolsView.detailTitle"
                    text: pane.presenter.detailTitle
                    textFormat: Text.PlainText
                    font.family: pane.dress.headingFamily
                    font.pixelSize: Skin.style.display.sheetHeading
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "aiToolsView.detailSize"
                    text: pane.presenter.detailSizeText
                    textFormat: Text.PlainText
                    font.family: Fonts.rounded
                    font.pixelSize: Skin.style.display.figure
                    font.weight: Font.Medium
                    color: pane.dress.accentFigures ? Skin.palette.accent : Skin.palette.label
                }
                RowLayout {
                    objectName: "aiToolsView.detailStatus"
                    readonly property bool blocked: pane.presenter.detailBlockedReason.length > 0
                    readonly property color tone: blocked ? Skin.palette.orange : Skin.palette.green
                    spacing: 5
                    Layout.fillWidth: true
                    SkinSymbol {
                        implicitWidth: size
                        implicitHeight: size
                        size: Skin.style.size.small
                        name: parent.blocked ? "pause.circle" : "checkmark.circle"
                        color: parent.tone
                        Layout.alignment: Qt.AlignTop
                    }
                    Text {
                        text: parent.blocked ? pane.presenter.detailBlockedReason : Texts.t("可清理 · 执行前再次检查运行状态")
                        textFormat: Text.PlainText
                        font.family: pane.dress.pageFamily
                        font.pixelSize: Skin.style.size.small
                        color: parent.tone
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            AIToolsDetailSection {
                visible: pane.presenter.hasDetail
                heading: Texts.t("清理后会怎样")
                symbol: "info.circle"
                dress: pane.dress
                Layout.fillWidth: true
                Text {
                    text: pane.presenter.detailConsequence
                    textFormat: Text.PlainText
                    font.family: pane.dress.pageFamily
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    text: pane.presenter.detailProtection
                    textFormat: Text.PlainText
                    font.family: pane.dress.pageFamily
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            AIToolsDetailSection {
                visible: pane.presenter.hasDetail
                heading: Texts.t("所在位置")
                symbol: "folder"
                dress: pane.dress
                Layout.fillWidth: true
                Repeater {
                    model: pane.presenter.detailPaths
                    delegate: SkinSurface {
                        id: pathRow
                        required property string modelData
                        shape: SkinSurface.ContinuousRect
                        radius: 6
                        fills: [SkinKit.fade(Skin.palette.panelBackground, 0.55)]
                        implicitHeight: pathLine.implicitHeight + 16
                        Layout.fillWidth: true
                        RowLayout {
                            id: pathLine
                            x: 8
                            y: 8
                            width: parent.width - 16
                            spacing: 6
                            TextEdit {
                                text: pathRow.modelData
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                font.family: Fonts.mono
                                font.pixelSize: Skin.style.size.small
                                color: Skin.palette.secondaryLabel
                                wrapMode: TextEdit.WrapAnywhere
                                Layout.fillWidth: true
                            }
                            SkinSymbol {
                                id: copyOne
                                implicitWidth: size
                                implicitHeight: size
                                size: Skin.style.size.tag
                                name: "doc.on.doc"
                                color: Skin.palette.accent
                                Layout.alignment: Qt.AlignTop
                                Accessible.role: Accessible.Button
                                Accessible.name: Texts.t("复制路径")
                                MouseArea {
                                    id: copyArea
                                    anchors.fill: parent
                                    anchors.margins: -4
                                    hoverEnabled: true
                                    onClicked: pane.presenter.copyText(pathRow.modelData)
                                }
                                SkinToolTip {
                                    visible: copyArea.containsMouse
                                    text: Texts.t("复制路径")
                                }
                            }
                        }
                    }
                }
                // A borderless accent label, as the row's own copy symbol.
                AbstractButton {
                    id: copyAll
                    objectName: "aiToolsView.copyAllPaths"
                    visible: pane.presenter.detailPaths.length >= 2
                    text: Texts.t("复制路径")
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: text
                    onClicked: pane.presenter.copyAllPaths()
                    Keys.onSpacePressed: clicked()
                    Keys.onReturnPressed: clicked()
                    contentItem: Row {
                        spacing: 4
                        opacity: copyAll.pressed ? 0.6 : 1
                        SkinSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            width: size
                            height: size
                            size: Skin.style.size.small
                            name: "doc.on.doc"
                            color: Skin.palette.accent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: copyAll.text
                            textFormat: Text.PlainText
                            font.family: pane.dress.pageFamily
                            font.pixelSize: Skin.style.size.small
                            color: Skin.palette.accent
                        }
                    }
                    SkinFocusRing {
                        control: copyAll
                    }
                }
            }

            AIToolsDetailSection {
                visible: pane.presenter.hasDetail
                heading: Texts.t("包含文件")
                symbol: "doc.text.magnifyingglass"
                dress: pane.dress
                Layout.fillWidth: true
                // The disclosure group: its label, and its lines 5 points below it.
                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Text {
                        id: filesToggle
                        objectName: "aiToolsView.filesToggle"
                        text: (pane.filesExpanded ? "▾ " : "▸ ") + pane.presenter.detailFilesLabel
                        textFormat: Text.PlainText
                        font.family: pane.dress.pageFamily
                        font.pixelSize: Skin.style.size.small
                        color: Skin.palette.accent
                        activeFocusOnTab: pane.presenter.hasDetail
                        Accessible.role: Accessible.Button
                        Accessible.name: pane.presenter.detailFilesLabel
                        Keys.onSpacePressed: pane.filesExpanded = !pane.filesExpanded
                        Keys.onReturnPressed: pane.filesExpanded = !pane.filesExpanded
                        MouseArea {
                            anchors.fill: parent
                            onClicked: pane.filesExpanded = !pane.filesExpanded
                        }
                        SkinFocusRing {
                            control: filesToggle
                        }
                    }
                    ColumnLayout {
                        objectName: "aiToolsView.files"
                        visible: pane.filesExpanded
                        spacing: 4
                        Layout.topMargin: 5
                        Layout.fillWidth: true
                        Repeater {
                            model: pane.filesExpanded ? pane.presenter.detailFiles : []
                            delegate: Text {
                                required property string modelData
                                text: modelData
                                textFormat: Text.PlainText
                                font.family: Fonts.mono
                                font.pixelSize: Skin.style.size.tag
                                color: Skin.palette.secondaryLabel
                                elide: Text.ElideMiddle
                                Layout.fillWidth: true
                            }
                        }
                        Text {
                            visible: pane.filesExpanded && text.length > 0
                            text: pane.presenter.detailRemainder
                            textFormat: Text.PlainText
                            font.family: pane.dress.pageFamily
                            font.pixelSize: Skin.style.size.tag
                            color: Skin.palette.secondaryLabel
                        }
                    }
                }
            }

            AIToolsDetailSection {
                visible: pane.presenter.hasDetail
                heading: Texts.t("纳入条件")
                symbol: "clock"
                dress: pane.dress
                Layout.fillWidth: true
                Text {
                    text: pane.presenter.detailEligibility
                    textFormat: Text.PlainText
                    font.family: pane.dress.pageFamily
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    SkinDivider {
        Layout.fillWidth: true
    }
    Rectangle {
        color: SkinKit.fade(Skin.palette.panelBackground, 0.45)
        implicitHeight: footer.implicitHeight + 24
        Layout.fillWidth: true
        RowLayout {
            id: footer
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 5
            SkinSymbol {
                implicitWidth: size
                implicitHeight: size
                size: Skin.style.size.small
                name: "arrow.uturn.backward"
                color: Skin.palette.secondaryLabel
                Layout.alignment: Qt.AlignTop
            }
            Text {
                text: Texts.t("移入废纸篓后可从删除历史尝试恢复，清空后无法恢复。")
                textFormat: Text.PlainText
                font.family: pane.dress.pageFamily
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
