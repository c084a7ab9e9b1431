pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The compare-folder list with its add and remove actions, the limits line, and the scan
// row at its foot.
SkinCard {
    id: card

    required property DuplicatePagePresenter presenter
    property string fontFamily: Fonts.sans

    signal addFolders()
    signal cancelScan()

    objectName: "duplicateFilesView.folderCard"

    // A removed folder's row is gone with its focused button: the keyboard moves to the row
    // now in its place (or the last one), else to 添加文件夹….
    function removeFolderAt(index, path) {
        card.presenter.removeFolder(path)
        // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
        // qmllint disable type
        Qt.callLater(card.focusAfterRemoval, index)
        // qmllint enable type
    }
    function focusAfterRemoval(index) {
        if (folderRows.count > 0)
            (folderRows.itemAt(Math.min(index, folderRows.count - 1)) as DuplicateFolderRow).focusRemove()
        else
            addButton.forceActiveFocus(Qt.TabFocusReason)
    }
    cornerRadius: 12
    frostedTone: "cool"

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitHeight: column.implicitHeight + 32
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 14

            // Folder list
            Column {
                width: parent.width
                spacing: 10

                RowLayout {
                    width: parent.width
                    spacing: 8
                    SkinSymbol {
                        name: "folder.badge.plus"
                        size: 15
                        color: Skin.palette.accent
                    }
                    Text {
                        text: Texts.t("比对目录")
                        font.family: card.fontFamily
                        font.pixelSize: Skin.style.size.cardTitle
                        font.weight: Font.DemiBold
                        color: Skin.palette.label
                    }
                    Text {
                        objectName: "duplicateFilesView.folderCount"
                        text: String(card.presenter.rootCount)
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.running
                        font.bold: true
                        color: Skin.palette.secondaryLabel
                    }
                    Item { Layout.fillWidth: true }
                    SkinButton {
                        id: addButton
                        objectName: "duplicateFilesView.addFolders"
                        text: Texts.t("添加文件夹…")
                        onClicked: card.addFolders()
                    }
                }

                Grid {
                    id: grid
                    objectName: "duplicateFilesView.folderGrid"
                    visible: card.presenter.rootCount > 0
                    width: parent.width
                    columnSpacing: 8
                    rowSpacing: 8
                    // As many columns of at least 250 pt as fit.
                    columns: Math.max(1, Math.floor((width + 8) / (250 + 8)))
                    readonly property real cellWidth: (width - (columns - 1) * 8) / columns

                    Repeater {
                        id: folderRows
                        model: card.presenter.roots
                        delegate: DuplicateFolderRow {
                            required property string modelData
                            required property int index
                            width: grid.cellWidth
                            path: modelData
                            onRemove: card.removeFolderAt(index, modelData)
                        }
                    }
                }

                Item {
                    objectName: "duplicateFilesView.emptyFolders"
                    visible: card.presenter.rootCount === 0
                    width: parent.width
                    height: emptyRow.implicitHeight + 20
                    SkinSurface {
                        anchors.fill: parent
                        shape: SkinSurface.ContinuousRect
                        radius: 7
                        fills: [SkinKit.fade(Skin.palette.label, 0.025)]
                    }
                    Row {
                        id: emptyRow
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        SkinSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "folder"
                            size: 13
                            color: Skin.palette.secondaryLabel
                        }
                        Text {
                            text: Texts.t("还没有配置比对目录。")
                            font.family: card.fontFamily
                            font.pixelSize: Skin.style.size.emphasis
                            color: Skin.palette.secondaryLabel
                        }
                    }
                }

                Text {
                    width: parent.width
                    text: Texts.t("只在指定目录内比对，最小 1 MB，最多 200 个结果。")
                    wrapMode: Text.Wrap
                    font.family: card.fontFamily
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Skin.palette.separator
            }

            DuplicateScanControls {
                width: parent.width
                presenter: card.presenter
                fontFamily: card.fontFamily
                onCancelScan: card.cancelScan()
            }
        }
    }
}
