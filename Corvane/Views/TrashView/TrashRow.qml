import QtQuick
import QtQuick.Layouts
import Corvane

// One entry of the Trash: check box, file symbol, name and kind, date (wide layout) and
// size, and the button that shows it in the file manager.
Item {
    id: row

    property string entryId
    property string url
    property string name
    // What tells it apart from entries of the same name; empty when none shares it.
    property string nameDetail
    property double bytes
    property string sizeText
    property var modified
    property bool isDirectory
    property bool selected

    property bool isWide: true
    property bool busy: false
    // The list whose single Tab stop the row shares, and whether the row is its current one.
    property Item keys: null
    property bool current: false

    readonly property TrashDress dress: TrashSkin.dress(Skin.style)

    signal toggled(string id)
    signal reveal(string path)

    // One text of the subtitle line.
    component SubtitlePart: Text {
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.secondary
        color: Skin.palette.secondaryLabel
    }

    objectName: "trashRow"
    implicitHeight: 54

    Rectangle {
        anchors.fill: parent
        color: row.selected ? SkinKit.fade(Skin.palette.accent, 0.09) : "transparent"
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        // The row's reveal button offers the same.
        Accessible.ignored: true
        onClicked: row.openMenu()
    }
    function openMenu() {
        menu.openFor(row, true)
    }

    SkinMenu {
        id: menu
        objectName: "trashRow.menu"
        contentItem: SkinMenuList {
            implicitWidth: 200
            SkinMenuEntry {
                objectName: "trashRow.menuReveal"
                width: parent.width
                symbol: "folder"
                title: Texts.t("在文件管理器中显示")
                onTriggered: row.reveal(row.url)
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        TrashRowToggle {
            id: toggle
            objectName: "trashRow.toggle"
            Layout.fillWidth: true
            Layout.fillHeight: true
            enabled: !row.busy
            checked: row.selected
            Accessible.name: row.name
            onClicked: row.toggled(row.entryId)

            label: RowLayout {
                anchors.fill: parent
                spacing: 10

                TrashIconTile {
                    implicitWidth: 29
                    implicitHeight: 34
                    symbol: TrashPageKit.fileSymbol(row.name, row.isDirectory)
                    symbolSize: 17
                    tint: row.isDirectory ? Skin.palette.accent : Skin.palette.secondaryLabel
                    washOpacity: row.isDirectory ? 0.07 : 0.025
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    HoverHandler { id: nameHover }
                    SkinToolTip {
                        visible: nameHover.hovered
                        text: row.url
                    }
                    Text {
                        objectName: "trashRow.name"
                        Layout.fillWidth: true
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.running
                        font.weight: Font.Medium
                        color: Skin.palette.label
                    }
                    // The kind, then (narrow) "·", "修改时间" and the date, 4 apart on one line.
                    RowLayout {
                        id: subtitle
                        objectName: "trashRow.subtitle"
                        readonly property string date: row.isWide ? "" : TrashPageKit.shortModified(row.modified)
                        readonly property string text: kind.text
                                                       + (date.length > 0 ? " · " + Texts.t("修改时间") + " " + date : "")
                                                       + (row.nameDetail.length > 0 ? " · " + row.nameDetail : "")
                        Layout.fillWidth: true
                        spacing: 4

                        SubtitlePart {
                            id: kind
                            text: TrashPageKit.kindText(row.isDirectory)
                        }
                        SubtitlePart {
                            visible: subtitle.date.length > 0
                            text: "·"
                        }
                        SubtitlePart {
                            visible: subtitle.date.length > 0
                            text: Texts.t("修改时间")
                        }
                        SubtitlePart {
                            visible: subtitle.date.length > 0
                            text: subtitle.date
                        }
                        // What tells the entry apart from another of the same name.
                        SubtitlePart {
                            visible: row.nameDetail.length > 0
                            text: "·"
                        }
                        SubtitlePart {
                            visible: row.nameDetail.length > 0
                            text: row.nameDetail
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Item {
                            visible: row.nameDetail.length === 0
                            Layout.fillWidth: true
                        }
                    }
                }
                Text {
                    objectName: "trashRow.modified"
                    visible: row.isWide
                    Layout.preferredWidth: 128
                    text: TrashPageKit.longModified(row.modified)
                    elide: Text.ElideRight
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                Text {
                    objectName: "trashRow.size"
                    Layout.preferredWidth: 92
                    horizontalAlignment: Text.AlignRight
                    text: row.sizeText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.label
                }
            }
        }
        TrashUtilityButton {
            objectName: "trashRow.reveal"
            compact: true
            iconOnly: true
            implicitWidth: 30
            implicitHeight: 30
            symbol: "folder"
            tip: Texts.t("在文件管理器中显示")
            focusPolicy: Qt.NoFocus
            Accessible.name: Texts.t("在文件管理器中显示") + " " + row.name
            onClicked: row.reveal(row.url)
        }
    }

    SkinFocusRing {
        objectName: "trashRow.focusRing"
        control: row.keys
        current: row.current
        spread: -2
    }
}
