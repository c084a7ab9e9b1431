pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The entries of the Trash under a column header, each followed by a divider; only the
// rows in view are built.
SkinCard {
    id: card

    property var rows
    property bool isWide: true
    property bool busy: false
    readonly property alias list: list

    signal toggled(string id)
    signal reveal(string path)

    objectName: "trashView.listCard"
    cornerRadius: 12
    frostedTone: "cool"
    clip: true

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: columns.implicitHeight + 20
            color: SkinKit.fade(Skin.palette.accent, 0.025)
            RowLayout {
                id: columns
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10
                Text {
                    Layout.leftMargin: 67
                    Layout.fillWidth: true
                    text: Texts.t("名称")
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                Text {
                    visible: card.isWide
                    Layout.preferredWidth: 128
                    text: Texts.t("修改时间")
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                Text {
                    Layout.preferredWidth: 92
                    horizontalAlignment: Text.AlignRight
                    text: Texts.t("占用")
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                Item { implicitWidth: 30; implicitHeight: 1 }
            }
        }
        TrashDivider { Layout.fillWidth: true }

        ListView {
            // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
            // the rows changed by its old place, which is gone ("DelegateModel::cancel").
            cacheBuffer: 0
            id: list
            objectName: "trashView.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: card.rows
            ScrollBar.vertical: SkinScrollBar { policy: ScrollBar.AsNeeded }

            // One Tab stop: the arrows, Home and End move between entries, Space ticks the
            // current one, Return shows it in the file manager, the menu key (or Shift+F10) opens
            // its menu.
            activeFocusOnTab: count > 0
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: true
            highlightMoveDuration: 0
            Accessible.role: Accessible.List
            Accessible.name: Texts.t("废纸篓")
            Keys.onSpacePressed: event => list.actOnCurrent(event, row => card.toggled(row.entryId))
            Keys.onReturnPressed: event => list.actOnCurrent(event, row => card.reveal(row.url))
            Keys.onEnterPressed: event => list.actOnCurrent(event, row => card.reveal(row.url))
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
                    list.actOnCurrent(event, row => row.openMenu())
                } else if ((event.key === Qt.Key_Home || event.key === Qt.Key_End) && list.count > 0) {
                    list.currentIndex = event.key === Qt.Key_Home ? 0 : list.count - 1
                    list.positionViewAtIndex(list.currentIndex, ListView.Contain)
                    event.accepted = true
                }
            }

            function actOnCurrent(event, action) {
                const slot = list.currentItem as Column
                const row = slot ? slot.children[0] as TrashRow : null
                if (row && !card.busy)
                    action(row)
                event.accepted = row !== null
            }

            delegate: Column {
                id: slot
                required property var model
                width: list.width
                TrashRow {
                    width: parent.width
                    keys: list
                    current: slot.ListView.isCurrentItem
                    entryId: slot.model.id
                    url: slot.model.url
                    name: slot.model.name
                    nameDetail: slot.model.nameDetail
                    bytes: slot.model.bytes
                    sizeText: slot.model.sizeText
                    modified: slot.model.modified
                    isDirectory: slot.model.isDirectory
                    selected: slot.model.selected
                    isWide: card.isWide
                    busy: card.busy
                    onToggled: id => card.toggled(id)
                    onReveal: path => card.reveal(path)
                }
                TrashDivider { width: parent.width }
            }
        }
    }
}
