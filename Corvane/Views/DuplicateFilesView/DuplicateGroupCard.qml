pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// One set of identical files: the kept file, then each removable copy with its checkbox,
// size, preview and reveal buttons.
SkinCard {
    id: card

    required property string keeper
    required property string keeperName
    required property int copyCount
    required property double totalBytes
    // The group's copies (a list model with id, path, allocatedSize and selected).
    required property var copies
    property bool isCleaning: false
    property string fontFamily: Fonts.sans

    signal toggle(string id)
    signal preview(string path)

    objectName: "duplicateGroupCard"
    cornerRadius: 10
    frostedTone: "cool"

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Column {
        // qmllint enable deferred-property-id
        spacing: 0

        Column {
            x: 14
            width: parent.width - 28
            topPadding: 14
            bottomPadding: 14
            spacing: 6
            Text {
                objectName: "duplicateGroupCard.title"
                width: parent.width
                text: DuplicatePageKit.elideMiddle(card.keeperName, font.family, font.pixelSize, width, 2)
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                font.family: card.fontFamily
                font.pixelSize: Skin.style.size.cardTitle
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            Text {
                objectName: "duplicateGroupCard.subtitle"
                text: DuplicatePageKit.groupSubtitle(card.copyCount, card.totalBytes)
                font.family: card.fontFamily
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }

        DuplicateDivider { width: parent.width }

        // The kept file: no checkbox, no size.
        Rectangle {
            objectName: "duplicateGroupCard.keeper"
            width: parent.width
            height: keeperRow.implicitHeight + 28
            color: SkinKit.fade(Skin.palette.green, 0.045)
            RowLayout {
                id: keeperRow
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: badge.implicitWidth + 14
                    implicitHeight: badge.implicitHeight + 8
                    radius: height / 2
                    color: SkinKit.fade(Skin.palette.green, 0.1)
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: Texts.t("保留")
                        font.family: card.fontFamily
                        font.pixelSize: Skin.style.size.small
                        font.weight: Font.DemiBold
                        color: Skin.palette.green
                    }
                }
                DuplicateFileLabel {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    path: card.keeper
                    fontFamily: card.fontFamily
                }
                DuplicateFileActions {
                    Layout.alignment: Qt.AlignTop
                    path: card.keeper
                    onPreview: path => card.preview(path)
                }
            }
        }

        DuplicateDivider { width: parent.width }

        Repeater {
            model: card.copies
            delegate: Column {
                id: copy
                required property var model
                required property string path
                required property double allocatedSize
                required property bool selected
                width: card.width

                Rectangle {
                    objectName: "duplicateGroupCard.copy"
                    width: parent.width
                    height: copyRow.implicitHeight + 28
                    color: copy.selected ? SkinKit.fade(Skin.palette.accent, 0.1) : "transparent"
                    RowLayout {
                        id: copyRow
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 9
                        DuplicateIconButton {
                            objectName: "duplicateGroupCard.checkbox"
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 22
                            implicitHeight: 28
                            symbol: copy.selected ? "checkmark.square.fill" : "square"
                            symbolSize: 15
                            tint: copy.selected ? Skin.palette.accent : Skin.palette.secondaryLabel
                            enabled: !card.isCleaning
                            Accessible.name: copy.selected ? Texts.t("取消选择") : Texts.t("加入清理")
                            Accessible.description: DuplicatePageKit.shownPath(copy.path)
                            onClicked: card.toggle(copy.model.id)
                        }
                        DuplicateFileLabel {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            path: copy.path
                            fontFamily: card.fontFamily
                        }
                        Column {
                            Layout.alignment: Qt.AlignTop
                            spacing: 8
                            Text {
                                anchors.right: parent.right
                                text: Texts.bytes(copy.allocatedSize)
                                font.family: card.fontFamily
                                font.pixelSize: Skin.style.size.running
                                color: Skin.palette.label
                            }
                            DuplicateFileActions {
                                anchors.right: parent.right
                                path: copy.path
                                onPreview: path => card.preview(path)
                            }
                        }
                    }
                }
                DuplicateDivider { width: parent.width; opacity: 0.5 }
            }
        }

        DuplicateNote {
            x: 14
            topPadding: 14
            bottomPadding: 14
            text: Texts.t("先预览确认，再选择要移除的副本")
            fontFamily: card.fontFamily
        }
    }
}
