import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// One found item in the results list: the console index, the check box (selection only)
// and the body (focus only) with icon, name, path, the kept copy of a duplicate, size and
// risk. The cell look comes with it: selection or focus tint, focus bar, bottom rule, and
// the secondary click that opens the item menu.
Item {
    id: row

    property string itemId
    property string title
    property string path
    property string kindSymbol: "doc"
    // The owning application (bundle or desktop entry) of a cache item, set only when it has an
    // icon that can be drawn; its icon replaces the symbol.
    property string ownerApp
    property string indexText
    property string risk: "safe"
    property string sizeText
    property string keptCopyText
    property string keptCopyTooltip
    property string helpText
    property string accessibleValue
    // Set when another row of the group has the same title: the folders that tell them apart.
    property string distinction
    // The clean would refuse the item: shown with why and a way to it, never ticked.
    property bool reviewOnly: false
    property string reviewReason
    property bool selected: false
    property bool focused: false
    property string pageFont: Fonts.sans

    signal inspect()
    signal toggleSelection()
    signal contextRequested()
    signal revealRequested()

    readonly property bool classic: Skin.style.controlDesign === SkinStyle.DesktopDesign
    readonly property color accent: Skin.palette.accent

    objectName: "resultItemRow"
    implicitHeight: content.implicitHeight + 20

    // Selection wins over focus.
    Rectangle {
        anchors.fill: parent
        color: row.selected ? SkinKit.fade(row.accent, 0.1) : row.focused ? SkinKit.fade(row.accent, 0.04) : "transparent"
    }
    Rectangle {
        objectName: "resultItemRow.focusBar"
        visible: row.focused
        width: 3
        height: parent.height
        color: row.accent
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Skin.palette.separator
        opacity: 0.5
    }

    RowLayout {
        id: content
        x: 14
        width: row.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Text {
            objectName: "resultItemRow.index"
            visible: !row.classic
            text: row.indexText
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.bold: true
            color: SkinKit.fade(row.accent, 0.7)
        }

        // The list's Space ticks it from the keyboard.
        T.AbstractButton {
            objectName: "resultItemRow.checkbox"
            implicitWidth: 24
            implicitHeight: 30
            enabled: !row.reviewOnly
            focusPolicy: Qt.NoFocus

            Accessible.role: Accessible.CheckBox
            Accessible.name: Texts.t(row.selected ? "取消选择" : "加入清理")
            Accessible.description: row.accessibleValue
            Accessible.checked: row.selected

            ResultsSelectionBox {
                anchors.centerIn: parent
                opacity: row.reviewOnly ? 0.35 : 1
                selectionState: row.selected ? 2 : 0
                color: row.selected ? row.accent : Skin.palette.secondaryLabel
                symbolSize: 14
                textSize: 12
            }
            onClicked: row.toggleSelection()
        }

        Item {
            id: details
            objectName: "resultItemRow.details"
            Layout.fillWidth: true
            implicitHeight: Math.max(42, stack.implicitHeight)

            // The list's Return shows the details from the keyboard.
            T.AbstractButton {
                id: bodyArea
                anchors.fill: parent
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.name: row.title
                Accessible.description: Texts.t("查看详情")
                onClicked: row.inspect()
            }

            ColumnLayout {
                id: stack
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5

                RowLayout {
                    id: body
                    Layout.fillWidth: true
                    spacing: 10

                    Item {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18

                        Image {
                            id: ownerIcon
                            objectName: "resultItemRow.ownerIcon"
                            anchors.fill: parent
                            visible: status === Image.Ready
                            source: row.ownerApp.length > 0 ? "image://appicon/" + encodeURIComponent(row.ownerApp) : ""
                            sourceSize.width: 36
                            sourceSize.height: 36
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                        }
                        SkinSymbol {
                            objectName: "resultItemRow.kindSymbol"
                            anchors.centerIn: parent
                            visible: !ownerIcon.visible
                            name: row.kindSymbol
                            size: 15
                            color: row.accent
                        }
                    }

                    ColumnLayout {
                        id: nameColumn
                        Layout.fillWidth: true
                        spacing: 5
                        // The name, then the tag that tells equal names apart: the tag takes what the
                        // name leaves, at least half the line when both are long, and the name the
                        // rest, so neither is cut while room is left.
                        Item {
                            id: titleLine
                            readonly property real tagWidth: distinctionTag.visible
                                                             ? Math.min(distinctionTag.implicitWidth, Math.max(width / 2, width - titleText.implicitWidth - 6))
                                                             : 0
                            Layout.fillWidth: true
                            implicitHeight: Math.max(titleText.implicitHeight, distinctionTag.visible ? distinctionTag.implicitHeight : 0)
                            Text {
                                id: titleText
                                objectName: "resultItemRow.title"
                                anchors.verticalCenter: parent.verticalCenter
                                width: distinctionTag.visible ? Math.min(implicitWidth, Math.max(0, titleLine.width - titleLine.tagWidth - 6)) : titleLine.width
                                text: row.title
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                font.family: row.pageFont
                                font.pixelSize: Skin.style.size.emphasis
                                font.weight: Font.Medium
                                color: Skin.palette.label
                            }
                            Rectangle {
                                id: distinctionTag
                                objectName: "resultItemRow.distinction"
                                visible: row.distinction.length > 0
                                x: titleText.width + 6
                                anchors.verticalCenter: parent.verticalCenter
                                width: titleLine.tagWidth
                                implicitWidth: distinctionText.implicitWidth + 10
                                implicitHeight: distinctionText.implicitHeight + 2
                                height: implicitHeight
                                radius: row.classic ? height / 2 : 2
                                color: SkinKit.fade(row.accent, 0.1)
                                Text {
                                    id: distinctionText
                                    objectName: "resultItemRow.distinctionText"
                                    x: 5
                                    width: parent.width - 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.distinction
                                    textFormat: Text.PlainText
                                    elide: Text.ElideLeft
                                    maximumLineCount: 1
                                    font.family: Fonts.mono
                                    font.pixelSize: Skin.style.size.small
                                    color: row.accent
                                }
                            }
                        }
                        Text {
                            objectName: "resultItemRow.path"
                            Layout.fillWidth: true
                            text: row.path
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font.family: row.pageFont
                            font.pixelSize: Skin.style.size.secondary
                            color: Skin.palette.secondaryLabel
                        }
                        Text {
                            id: keptCopy
                            objectName: "resultItemRow.keptCopy"
                            Layout.fillWidth: true
                            visible: row.keptCopyText.length > 0
                            text: row.keptCopyText
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font.family: row.pageFont
                            font.pixelSize: Skin.style.size.secondary
                            color: Skin.palette.orange

                            HoverHandler {
                                id: keptHover
                            }
                            SkinToolTip {
                                visible: keptHover.hovered
                                text: row.keptCopyTooltip
                                delay: 400
                            }
                        }
                    }

                    ColumnLayout {
                        spacing: 5
                        Text {
                            objectName: "resultItemRow.size"
                            Layout.alignment: Qt.AlignRight
                            text: row.sizeText
                            font.family: row.pageFont
                            font.pixelSize: Skin.style.size.running
                            font.weight: Font.Medium
                            color: Skin.palette.label
                        }
                        RiskBadge {
                            Layout.alignment: Qt.AlignRight
                            risk: row.risk
                        }
                    }
                }

                // Why the clean leaves it, under the name and across the size column: the button
                // follows the reason on its line when both fit, else it goes below, so the
                // reason keeps the whole width.
                GridLayout {
                    id: review
                    objectName: "resultItemRow.review"
                    readonly property bool besideReason: reasonText.implicitWidth + review.columnSpacing + reveal.implicitWidth <= review.width
                    Layout.fillWidth: true
                    Layout.leftMargin: nameColumn.x
                    visible: row.reviewOnly
                    columns: review.besideReason ? 2 : 1
                    columnSpacing: 6
                    rowSpacing: 2
                    Text {
                        id: reasonText
                        objectName: "resultItemRow.reviewReason"
                        Layout.fillWidth: true
                        text: row.reviewReason
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: row.pageFont
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.orange
                    }
                    ResultsToolButton {
                        id: reveal
                        objectName: "resultItemRow.reveal"
                        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                        text: Texts.t("在文件管理器中显示")
                        symbol: "folder"
                        pageFont: row.pageFont
                        onClicked: row.revealRequested()
                    }
                }
            }
        }
    }

    RightClickCatcher {
        anchors.fill: parent
        onRightClicked: row.contextRequested()
    }

    SkinToolTip {
        visible: bodyArea.hovered && !keptHover.hovered
        text: row.helpText
        delay: 900
    }
}
