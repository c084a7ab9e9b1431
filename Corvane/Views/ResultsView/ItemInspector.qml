pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Corvane

// The results page's right column: the facts and actions of the focused item, or a
// placeholder when none is focused or the focused item has left the list.
//   presenter  the page's ResultsPresenter, its way to the found items
//   itemID     the focused item's id ("" for none); the item is looked up among the found items
// Looking at an item never selects it; only the toggle button changes the selection.
Item {
    id: inspector

    property ResultsPresenter presenter
    property string itemID: ""

    readonly property alias facts: facts
    readonly property SkinPalette colors: Skin.palette
    readonly property string bodyFont: Skin.style.fonts.page

    objectName: "itemInspector"
    implicitWidth: 236
    implicitHeight: 480

    ResultPartsItem {
        id: facts
        presenter: inspector.presenter
        itemID: inspector.itemID
    }

    // No item: symbol and two lines in the vertical middle.
    Column {
        objectName: "itemInspector.placeholder"
        visible: !facts.hasItem
        anchors.centerIn: parent
        width: parent.width
        spacing: 8

        SkinSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "sidebar.right"
            size: 24
            color: inspector.colors.secondaryLabel
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Texts.t("选择条目查看详情")
            font.family: inspector.bodyFont
            font.pixelSize: Skin.style.size.running
            color: inspector.colors.secondaryLabel
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.t("查看详情不会自动勾选文件。")
            font.family: inspector.bodyFont
            font.pixelSize: Skin.style.size.secondary
            color: inspector.colors.secondaryLabel
        }
    }

    Flickable {
        id: scroller
        objectName: "itemInspector.detail"
        visible: facts.hasItem
        anchors.fill: parent
        contentWidth: width
        contentHeight: detail.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: SkinScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Column {
            id: detail
            width: scroller.width - 10
            spacing: 16

            // Header: kind tile, name and selection state.
            Row {
                width: parent.width
                spacing: 10

                Rectangle {
                    width: 36
                    height: 36
                    radius: 9
                    color: SkinKit.fade(inspector.colors.accent, 0.1)
                    SkinSymbol {
                        anchors.centerIn: parent
                        name: facts.iconSymbol
                        size: 18
                        color: inspector.colors.accent
                    }
                }
                Column {
                    width: parent.width - 46
                    spacing: 6
                    Text {
                        objectName: "itemInspector.title"
                        width: parent.width
                        text: facts.title
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        font.family: inspector.bodyFont
                        font.pixelSize: Skin.style.size.section
                        font.weight: Font.DemiBold
                        color: inspector.colors.label
                    }
                    Row {
                        spacing: 4
                        SkinSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: facts.stateSymbol
                            size: 11
                            color: inspector.colors.secondaryLabel
                        }
                        Text {
                            objectName: "itemInspector.state"
                            text: facts.stateText
                            font.family: inspector.bodyFont
                            font.pixelSize: Skin.style.size.secondary
                            color: inspector.colors.secondaryLabel
                        }
                    }
                }
            }

            // Location: the full path, selectable in part.
            Rectangle {
                objectName: "itemInspector.location"
                width: parent.width
                height: location.implicitHeight + 24
                radius: 8
                color: SkinKit.fade(inspector.colors.panelBackground, 0.65)

                // The outline's line is centred on the box's edge.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -0.5
                    radius: 8.5
                    color: "transparent"
                    border.width: 1
                    border.color: SkinKit.fade(inspector.colors.glow, 0.5)
                }

                Column {
                    id: location
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 7
                    Text {
                        text: Texts.t("文件位置")
                        font.family: inspector.bodyFont
                        font.pixelSize: Skin.style.size.secondary
                        font.weight: Font.Medium
                        color: inspector.colors.label
                    }
                    TextEdit {
                        objectName: "itemInspector.path"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.WrapAnywhere
                        text: facts.shownPath
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.secondary
                        color: inspector.colors.secondaryLabel
                        selectionColor: SkinKit.fade(inspector.colors.accent, 0.35)
                        selectedTextColor: inspector.colors.label
                    }
                }
            }

            // Why the clean would refuse it: the item is for review only.
            Text {
                objectName: "itemInspector.reviewReason"
                visible: facts.reviewOnly
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: facts.reviewReason
                font.family: inspector.bodyFont
                font.pixelSize: Skin.style.size.secondary
                color: inspector.colors.orange
            }

            // Risk and size.
            Item {
                width: parent.width
                height: Math.max(risk.implicitHeight, size.implicitHeight)
                RiskBadge {
                    id: risk
                    anchors.verticalCenter: parent.verticalCenter
                    risk: facts.risk.length > 0 ? facts.risk : "safe"
                }
                Text {
                    id: size
                    objectName: "itemInspector.size"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - risk.width - 4)
                    elide: Text.ElideLeft
                    text: facts.sizeText
                    font.family: inspector.bodyFont
                    font.pixelSize: Skin.style.size.emphasis
                    font.weight: Font.DemiBold
                    color: inspector.colors.label
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: inspector.colors.separator
            }

            InspectorSection {
                objectName: "itemInspector.why"
                width: parent.width
                title: Texts.t("为什么可以清理")
                symbol: "questionmark.circle"
                body: facts.reasonText
            }

            Rectangle {
                objectName: "itemInspector.consequence"
                visible: facts.consequenceText.length > 0
                width: parent.width
                height: visible ? consequence.implicitHeight + 24 : 0
                radius: 8
                color: SkinKit.fade(facts.risk === "danger" ? inspector.colors.red
                                    : facts.risk === "caution" ? inspector.colors.orange
                                    : inspector.colors.label, 0.06)
                InspectorSection {
                    id: consequence
                    x: 12
                    y: 12
                    width: parent.width - 24
                    title: Texts.t("清理后会怎样")
                    symbol: facts.consequenceSymbol
                    body: facts.consequenceText
                }
            }

            Text {
                objectName: "itemInspector.keptCopy"
                visible: facts.keptCopyText.length > 0
                width: parent.width
                wrapMode: Text.WrapAnywhere
                textFormat: Text.PlainText
                text: facts.keptCopyText
                font.family: inspector.bodyFont
                font.pixelSize: Skin.style.size.secondary
                color: inspector.colors.orange
            }

            Rectangle {
                width: parent.width
                height: 1
                color: inspector.colors.separator
            }

            Row {
                width: parent.width
                spacing: 5
                SkinSymbol {
                    name: "arrow.uturn.backward"
                    size: 11
                    color: inspector.colors.secondaryLabel
                }
                Text {
                    width: parent.width - 16
                    wrapMode: Text.Wrap
                    text: Texts.t("移入废纸篓后可在「历史」中恢复；清空废纸篓后才会释放相应空间。")
                    font.family: inspector.bodyFont
                    font.pixelSize: Skin.style.size.secondary
                    color: inspector.colors.secondaryLabel
                }
            }

            Column {
                spacing: detail.spacing
                SkinButton {
                    objectName: "itemInspector.toggle"
                    enabled: !facts.reviewOnly
                    text: facts.toggleTitle
                    onClicked: facts.toggleSelection()
                }
                SkinButton {
                    objectName: "itemInspector.reveal"
                    text: Texts.t("在文件管理器中显示")
                    onClicked: facts.reveal()
                }
                Text {
                    objectName: "itemInspector.copy"
                    text: Texts.t("复制路径")
                    font.family: inspector.bodyFont
                    font.pixelSize: Skin.style.size.secondary
                    color: copyArea.pressed ? Qt.darker(inspector.colors.accent, 1.2) : inspector.colors.accent
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: facts.copyPath()
                    MouseArea {
                        id: copyArea
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: facts.copyPath()
                    }
                }
            }
        }
    }

    // A titled paragraph: symbol and title, then the body.
    component InspectorSection: Column {
        id: section
        property string title
        property string symbol
        property string body

        spacing: 8
        Row {
            spacing: 5
            SkinSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: section.symbol
                size: 12
                color: inspector.colors.label
            }
            Text {
                text: section.title
                font.family: inspector.bodyFont
                font.pixelSize: Skin.style.size.running
                font.weight: Font.DemiBold
                color: inspector.colors.label
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: section.body
            font.family: inspector.bodyFont
            font.pixelSize: Skin.style.size.running
            color: inspector.colors.secondaryLabel
        }
    }
}
