import QtQuick
import QtQuick.Layouts
import Corvane

// The menu entry in each style of its list, by state: the page menus' highlight, the item
// menu's plain entries and the record menu's action entries.
GalleryPageFrame {
    id: page

    readonly property var states: [
        { name: "rest", hovered: false, down: false, enabled: true, destructive: false },
        { name: "pointer over", hovered: true, down: false, enabled: true, destructive: false },
        { name: "pressed", hovered: true, down: true, enabled: true, destructive: false },
        { name: "pressed, pointer gone", hovered: false, down: true, enabled: true, destructive: false },
        { name: "destructive · pointer over", hovered: true, down: false, enabled: true, destructive: true },
        { name: "disabled", hovered: false, down: false, enabled: false, destructive: false },
    ]

    RowLayout {
        spacing: 12
        GalleryCaption { text: "state"; Layout.preferredWidth: 150 }
        GalleryCaption { text: "page menus · highlight"; Layout.preferredWidth: 180 }
        GalleryCaption { text: "item menu · plain"; Layout.preferredWidth: 180 }
        GalleryCaption { text: "record menu · action"; Layout.preferredWidth: 180 }
    }

    Repeater {
        model: page.states
        delegate: RowLayout {
            id: line
            required property var modelData
            spacing: 12
            GalleryCaption { text: line.modelData.name; Layout.preferredWidth: 150 }
            Sample {
                entryStyle: SkinMenuList.Highlight
                symbol: "folder"
                title: line.modelData.destructive ? "移到废纸篓" : "在文件管理器中显示"
                look: line.modelData
            }
            Sample {
                entryStyle: SkinMenuList.Plain
                tag: line.modelData.destructive ? "[DELETE]" : "[REVEAL]"
                tagColor: line.modelData.destructive ? Skin.palette.red : Skin.palette.label
                title: line.modelData.destructive ? "删除此文件" : "在文件管理器中显示"
                look: line.modelData
            }
            Sample {
                entryStyle: SkinMenuList.Action
                symbol: line.modelData.destructive ? "text.badge.minus" : "folder"
                title: line.modelData.destructive ? "清除记录" : "在文件管理器中显示"
                look: line.modelData
            }
        }
    }

    // One entry in a list of the given style, on the menu's panel.
    component Sample: Rectangle {
        id: sample
        property int entryStyle
        property string symbol
        property string tag
        property color tagColor: Skin.palette.label
        property string title
        property var look: ({})
        Layout.preferredWidth: 180
        implicitHeight: list.implicitHeight + 12
        color: Skin.palette.panelBackground
        SkinMenuList {
            id: list
            x: 6
            y: 6
            width: sample.width - 12
            entryStyle: sample.entryStyle
            SkinMenuEntry {
                symbol: sample.symbol
                tag: sample.tag
                tagColor: sample.tagColor
                title: sample.title
                destructive: sample.look.destructive === true
                enabled: sample.look.enabled !== false
                hovered: sample.look.hovered === true
                down: sample.look.down === true
            }
        }
    }
}
