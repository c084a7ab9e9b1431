pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The list card: one row per attachment under the filter (tick box, name and folder, source
// and kind tags in the console skins, preview, date and size), or the empty-filter note. A
// click ticks a row, a double click previews it, a right click opens its menu. From the
// keyboard each row is a Tab stop: Up and Down move to the row above or below, Space ticks
// it, Return previews it, the menu key opens its menu.
SkinCard {
    id: card

    property MailAttachmentsPagePresenter presenter
    property SpotlightDress dress
    readonly property bool console: Skin.style.confirmationStyle === SkinStyle.ConsoleDesign

    // The keys to the row at `index`, when there is one.
    function focusRow(index) {
        const row = index >= 0 && index < rows.count ? rows.itemAt(index) : null
        if (row)
            row.forceActiveFocus(Qt.TabFocusReason)
    }

    objectName: "mailAttachmentsView.list"
    cornerRadius: 12

    // The rows' ids make the content immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0
        Text {
            objectName: "mailAttachmentsView.filterEmpty"
            Layout.fillWidth: true
            Layout.margins: 18
            visible: card.presenter.rows.count === 0
            horizontalAlignment: Text.AlignHCenter
            text: Texts.t("当前筛选下没有附件")
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.text.caption.size
            color: Skin.palette.secondaryLabel
        }
        Repeater {
            id: rows
            model: card.presenter.rows
            delegate: Item {
                id: row

                required property int index
                required property string attachmentId
                required property string path
                required property string name
                required property string folder
                required property string source
                required property string kindTitle
                required property string dateText
                required property string sizeText
                required property bool selected

                objectName: "mailAttachmentsView.row." + index
                Layout.fillWidth: true
                implicitHeight: content.implicitHeight + 16 + 1
                activeFocusOnTab: true
                Accessible.role: Accessible.CheckBox
                Accessible.name: row.name
                Accessible.description: row.folder
                Accessible.checked: row.selected
                Keys.onSpacePressed: card.presenter.toggle(row.attachmentId)
                Keys.onReturnPressed: card.presenter.showPreview(row.attachmentId)
                Keys.onEnterPressed: card.presenter.showPreview(row.attachmentId)
                Keys.onUpPressed: card.focusRow(row.index - 1)
                Keys.onDownPressed: card.focusRow(row.index + 1)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
                        menu.openFor(row, true)
                        event.accepted = true
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: mouse => {
                        if (mouse.button === Qt.RightButton)
                            menu.openFor(row, true)
                        else
                            card.presenter.toggle(row.attachmentId)
                    }
                    onDoubleClicked: card.presenter.showPreview(row.attachmentId)
                }
                SkinMenu {
                    id: menu
                    objectName: "mailAttachmentsView.menu"
                    contentItem: SkinMenuList {
                        implicitWidth: 200
                        SkinMenuEntry {
                            objectName: "mailAttachmentsView.menuPreview"
                            width: parent.width
                            symbol: "eye"
                            title: Texts.t("快速查看")
                            onTriggered: card.presenter.showPreview(row.attachmentId)
                        }
                        SkinMenuEntry {
                            objectName: "mailAttachmentsView.menuOpen"
                            width: parent.width
                            symbol: "arrow.up.right"
                            title: Texts.t("用默认应用打开")
                            onTriggered: card.presenter.openWithDefaultApp(row.path)
                        }
                        SkinMenuEntry {
                            objectName: "mailAttachmentsView.menuReveal"
                            width: parent.width
                            symbol: "folder"
                            title: Texts.t("在文件管理器中显示")
                            onTriggered: card.presenter.reveal(row.path)
                        }
                    }
                }

                RowLayout {
                    id: content
                    x: 12
                    y: 8
                    width: row.width - 24
                    spacing: 10
                    Item {
                        objectName: "mailAttachmentsView.toggle." + row.index
                        implicitWidth: 22
                        implicitHeight: 18
                        Accessible.role: Accessible.CheckBox
                        Accessible.checked: row.selected
                        Accessible.name: row.name
                        SkinSymbol {
                            anchors.centerIn: parent
                            visible: !card.console
                            width: size
                            height: size
                            size: Skin.style.size.running
                            name: row.selected ? "checkmark.square.fill" : "square"
                            color: row.selected ? Skin.palette.accent : Skin.palette.secondaryLabel
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: card.console
                            text: row.selected ? "[x]" : "[ ]"
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.running
                            font.bold: true
                            color: row.selected ? Skin.palette.accent : Skin.palette.secondaryLabel
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: card.presenter.toggle(row.attachmentId)
                        }
                    }
                    SkinSymbol {
                        implicitWidth: 16
                        implicitHeight: size
                        size: Skin.style.text.body.size
                        name: "doc.zipper"
                        color: Skin.palette.secondaryLabel
                    }
                    // As wide as its longer line where there is room; the tags follow it.
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(Math.max(nameLine.implicitWidth, folderLine.implicitWidth))
                        spacing: 2
                        Text {
                            id: nameLine
                            Layout.fillWidth: true
                            elide: Text.ElideMiddle
                            textFormat: Text.PlainText
                            text: row.name
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.running
                            font.weight: Font.Medium
                            color: Skin.palette.label
                        }
                        Text {
                            id: folderLine
                            Layout.fillWidth: true
                            elide: Text.ElideMiddle
                            textFormat: Text.PlainText
                            text: row.folder
                            font.family: Fonts.mono
                            font.pixelSize: Skin.style.size.small
                            color: Skin.palette.secondaryLabel
                        }
                    }
                    Text {
                        visible: card.console
                        textFormat: Text.PlainText
                        text: "[" + row.source + "]"
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.tag
                        font.bold: true
                        color: SkinKit.fade(Skin.palette.accent, 0.6)
                    }
                    Text {
                        visible: card.console
                        text: "[" + row.kindTitle + "]"
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.tag
                        font.bold: true
                        color: SkinKit.fade(Skin.palette.accent, 0.55)
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 8
                    }
                    Item {
                        objectName: "mailAttachmentsView.previewButton." + row.index
                        implicitWidth: 22
                        implicitHeight: 18
                        Accessible.role: Accessible.Button
                        Accessible.name: Texts.t("快速查看附件")
                        SkinSymbol {
                            anchors.centerIn: parent
                            width: size
                            height: size
                            size: Skin.style.size.running
                            name: "eye"
                            color: Skin.palette.accent
                        }
                        MouseArea {
                            id: eye
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: card.presenter.showPreview(row.attachmentId)
                        }
                        SkinToolTip {
                            visible: eye.containsMouse
                            text: Texts.t("快速查看附件")
                        }
                    }
                    Text {
                        visible: row.dateText.length > 0
                        text: row.dateText
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.small
                        color: Skin.palette.secondaryLabel
                    }
                    Text {
                        Layout.preferredWidth: 78
                        horizontalAlignment: Text.AlignRight
                        text: row.sizeText
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                    }
                }
                SkinDivider {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                }
                SkinFocusRing {
                    control: row
                    spread: -2
                }
            }
        }
    }
}
