pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// The actions of one found item, the content of the popover beside its row (280 wide).
//   item      the item's map (a found item's row): id, path, name or displayName, risk,
//             allocatedSize
//   presenter the page's ResultsPresenter: selection toggle and the one-item clean plan
//   settings  AppSettings: "排除此路径" adds an exclusion there
// Signals (the page wires them):
//   inspect()  focus the item in the inspector
//   close()    dismiss the popover; every entry sends it
//   exclude()  after the item's path was excluded and the item left the list
// Inspect, select, reveal and copy act first and close after; delete and exclude close
// first. The delete entry asks the presenter for the one-item plan on a later turn, after the
// popover has gone; the page then confirms it. The entries take the keys (SkinMenuList:
// `entries`), the first of them when the menu opens. Tags and titles are shown as written, in
// every language; the banner and the footer are looked up.
FocusScope {
    id: menu

    property var item: ({})
    property ResultsPresenter presenter
    property AppSettings settings

    readonly property string itemPath: item && item.path ? item.path : ""
    // What the menu shows; itemPath is what its actions take.
    readonly property string shownPath: item && item.shownPath ? item.shownPath : itemPath
    readonly property string itemTitle: item ? (item.displayName ? item.displayName
                                                : item.name ? item.name
                                                : itemPath.substring(itemPath.lastIndexOf("/") + 1)) : ""
    readonly property bool console: Skin.style.console
    readonly property SkinPalette colors: Skin.palette
    readonly property alias facts: facts
    readonly property alias entries: entryList

    signal inspect()
    signal close()
    signal exclude()

    objectName: "cleanItemContextMenu"
    implicitWidth: 280
    implicitHeight: content.implicitHeight + 24

    ResultPartsItem {
        id: facts
        presenter: menu.presenter
        settings: menu.settings
        itemID: menu.item && menu.item.id ? menu.item.id : ""
    }

    // --- Entries

    function inspectItem() {
        menu.inspect()
        menu.close()
    }

    function deleteItem() {
        const presenter = menu.presenter
        const id = facts.itemID
        menu.close()
        if (presenter && id.length > 0)
            Qt.callLater(function () { presenter.prepareCleanItem(id) })
    }

    function toggleItem() {
        if (menu.presenter && facts.itemID.length > 0)
            menu.presenter.toggleItemSelection(facts.itemID)
        menu.close()
    }

    function revealItem() {
        facts.reveal(menu.itemPath)
        menu.close()
    }

    function excludeItem() {
        const path = menu.itemPath
        menu.close()
        facts.exclude(path)
        menu.exclude()
    }

    function copyItemPath() {
        facts.copyPath(menu.itemPath)
        menu.close()
    }

    Rectangle {
        anchors.fill: parent
        color: menu.colors.panelBackground
        border.width: menu.console ? 0 : 1
        border.color: menu.colors.separator
        radius: menu.console ? 0 : 8
    }

    HUDCorners {
        objectName: "cleanItemContextMenu.brackets"
        anchors.fill: parent
        visible: menu.console
        inset: 4
        lineWidth: 1
        color: SkinKit.fade(menu.colors.accent, 0.55)
    }

    Column {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Text {
            objectName: "cleanItemContextMenu.banner"
            visible: menu.console
            text: Texts.t("◢ CORVANE // CONTEXT.SINGLE")
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            font.letterSpacing: 0.8
            color: menu.colors.accent
        }
        Text {
            objectName: "cleanItemContextMenu.name"
            width: parent.width
            text: menu.itemTitle
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.section
            font.weight: Font.DemiBold
            color: menu.colors.label
        }
        // Two lines at most: a longer path is shortened in the middle to what two lines hold
        // (less a character for each break) and then wrapped; the whole path in the tooltip.
        TextMetrics {
            id: pathFit
            font: pathText.font
            text: menu.shownPath
            elide: Text.ElideMiddle
            elideWidth: Math.max(0, 2 * pathText.width - 2 * pathText.font.pixelSize)
        }
        Text {
            id: pathText
            objectName: "cleanItemContextMenu.path"
            readonly property bool shortened: text !== menu.shownPath || truncated
            width: parent.width
            text: pathFit.elidedText
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            color: menu.colors.secondaryLabel

            HoverHandler {
                id: pathHover
            }
            SkinToolTip {
                visible: pathHover.hovered && pathText.shortened
                delay: 500
                text: menu.shownPath
            }
        }
        Row {
            spacing: 6
            RiskBadge {
                anchors.verticalCenter: parent.verticalCenter
                risk: menu.item && menu.item.risk ? menu.item.risk : "safe"
            }
            Text {
                objectName: "cleanItemContextMenu.size"
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.bytes(menu.item && menu.item.allocatedSize ? menu.item.allocatedSize : 0)
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                color: menu.colors.secondaryLabel
            }
        }

        MenuDivider {}

        SkinMenuList {
            id: entryList
            objectName: "cleanItemContextMenu.entries"
            width: parent.width
            focus: true
            entryStyle: SkinMenuList.Plain
            onCancelled: menu.close()

            SkinMenuEntry {
                objectName: "cleanItemContextMenu.inspect"
                tag: "[INSPECT]"
                title: "查看详情"
                tagColor: menu.console ? menu.colors.accent : menu.colors.label
                onTriggered: menu.inspectItem()
            }
            SkinMenuEntry {
                objectName: "cleanItemContextMenu.delete"
                // The clean would refuse a review-only item: neither offered nor selectable.
                visible: !facts.reviewOnly
                tag: "[DELETE]"
                title: "删除此文件"
                tagColor: menu.colors.red
                destructive: true
                onTriggered: menu.deleteItem()
            }
            SkinMenuEntry {
                objectName: "cleanItemContextMenu.select"
                visible: !facts.reviewOnly
                tag: "[SELECT]"
                title: facts.menuSelectTitle
                onTriggered: menu.toggleItem()
            }
            SkinMenuEntry {
                objectName: "cleanItemContextMenu.reveal"
                tag: "[REVEAL]"
                title: "在文件管理器中显示"
                onTriggered: menu.revealItem()
            }
            SkinMenuEntry {
                objectName: "cleanItemContextMenu.exclude"
                tag: "[EXCLUDE]"
                title: "排除此路径"
                tagColor: menu.colors.orange
                onTriggered: menu.excludeItem()
            }
            SkinMenuEntry {
                objectName: "cleanItemContextMenu.copy"
                tag: "[COPY]"
                title: "复制路径"
                onTriggered: menu.copyItemPath()
            }
        }

        MenuDivider {}

        Row {
            spacing: 6
            Text {
                text: Texts.t("LOCAL.ONLY")
                font: footerFont.font
                color: menu.console ? menu.colors.accent : menu.colors.secondaryLabel
            }
            Text {
                text: "//"
                font: footerFont.font
                color: SkinKit.fade(menu.colors.secondaryLabel, 0.5)
            }
            Text {
                text: Texts.t("DELETE → TRASH")
                font: footerFont.font
                color: menu.colors.secondaryLabel
            }
        }
    }

    Text {
        id: footerFont
        visible: false
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.fine
        font.bold: true
        font.letterSpacing: 0.5
    }

    // A plain divider with the skin's glow laid over it (clear under classic).
    component MenuDivider: Rectangle {
        width: content.width
        height: 1
        color: menu.colors.separator
        Rectangle {
            anchors.fill: parent
            color: menu.colors.glow
        }
    }
}
