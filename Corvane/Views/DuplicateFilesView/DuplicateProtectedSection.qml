pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The copies inside the personal folders: listed by kept file without checkboxes; only the
// unlock sheet moves them.
SkinCard {
    id: section

    // The protected groups (keeper and a copies list model per row).
    required property var groups
    property string fontFamily: Fonts.sans

    signal unlock()
    signal preview(string path)

    objectName: "duplicateFilesView.protected"
    cornerRadius: 12
    frostedTone: "cool"

    // The orange outline is centred on the card's edge, so it stands a pixel outside it.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        z: 2
        shape: SkinSurface.ContinuousRect
        radius: 12
        stroke: SkinKit.fade(Skin.palette.orange, 0.25)
        strokeWidth: 1
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitHeight: column.implicitHeight + 28
        Column {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 9

            RowLayout {
                width: parent.width
                spacing: 8
                SkinSymbol {
                    name: "lock.shield.fill"
                    size: 14
                    color: Skin.palette.orange
                }
                Text {
                    text: Texts.t("受保护重复文件")
                    font.family: section.fontFamily
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Item { Layout.fillWidth: true }
                SkinButton {
                    objectName: "duplicateFilesView.unlock"
                    text: Texts.t("解锁高级清理")
                    onClicked: section.unlock()
                }
            }
            Text {
                width: parent.width
                text: Texts.t("位于桌面、文档等个人文件夹，Corvane 默认不代删。解锁后仍只移入废纸篓。")
                wrapMode: Text.Wrap
                font.family: section.fontFamily
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
            Repeater {
                model: section.groups
                delegate: Item {
                    id: group
                    required property string keeper
                    required property var copies
                    width: column.width
                    height: groupColumn.implicitHeight + 16
                    SkinSurface {
                        anchors.fill: parent
                        shape: SkinSurface.ContinuousRect
                        radius: 7
                        fills: [SkinKit.fade(Skin.palette.label, 0.02)]
                    }
                    Column {
                        id: groupColumn
                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 4
                        Text {
                            width: parent.width
                            text: DuplicatePageKit.shownPath(group.keeper)
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.small
                            font.weight: Font.DemiBold
                            color: Skin.palette.secondaryLabel
                        }
                        Repeater {
                            model: group.copies
                            delegate: Item {
                                id: copy
                                required property string path
                                required property double allocatedSize
                                objectName: "duplicateFilesView.protectedCopy"
                                width: groupColumn.width
                                height: copyRow.implicitHeight + 10
                                SkinSurface {
                                    anchors.fill: parent
                                    shape: SkinSurface.ContinuousRect
                                    radius: 5
                                    fills: [SkinKit.fade(Skin.palette.orange, 0.045)]
                                }
                                RowLayout {
                                    id: copyRow
                                    x: 8
                                    width: parent.width - 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 7
                                    SkinSymbol {
                                        name: "lock.fill"
                                        size: 8
                                        color: Skin.palette.orange
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        Layout.minimumWidth: 0
                                        text: DuplicatePageKit.shownPath(copy.path)
                                        textFormat: Text.PlainText
                                        elide: Text.ElideMiddle
                                        font.family: Fonts.mono
                                        font.pixelSize: Skin.style.size.small
                                        color: Skin.palette.label
                                    }
                                    Text {
                                        text: Texts.bytes(copy.allocatedSize)
                                        font.family: Fonts.mono
                                        font.pixelSize: Skin.style.size.small
                                        color: Skin.palette.secondaryLabel
                                    }
                                    DuplicateIconButton {
                                        symbol: "eye"
                                        symbolSize: 10
                                        onClicked: section.preview(copy.path)
                                    }
                                    DuplicateIconButton {
                                        symbol: "folder"
                                        symbolSize: 10
                                        onClicked: DuplicatePageKit.reveal(copy.path)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
