pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane

// The drop-down picker of skinned pages: the stock combo box dressed in the skin's colours,
// font and control shape, its list in the skin's panel colour. Items are shown as plain text.
//     SkinComboBox { model: choices; textRole: "title"; currentIndex: chosen }
ComboBox {
    id: box

    readonly property bool classic: Skin.style.isClassic
    readonly property real cornerRadius: classic ? 6 : Skin.style.controlRadius

    objectName: "skinComboBox"
    implicitHeight: 28
    font.family: Skin.style.fonts.page
    font.pixelSize: 12
    leftPadding: 10
    rightPadding: 26

    contentItem: Text {
        text: box.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: box.enabled ? Skin.palette.label : Skin.palette.tertiaryLabel
        font: box.font
    }

    indicator: Text {
        x: box.width - width - 10
        y: (box.height - height) / 2
        text: "▾"
        color: box.enabled ? Skin.palette.accent : Skin.palette.tertiaryLabel
        font.pixelSize: 12
    }

    background: Rectangle {
        radius: box.cornerRadius
        color: box.down ? Qt.alpha(Skin.palette.accent, 0.16)
                        : box.hovered ? Qt.alpha(Skin.palette.accent, 0.1) : Skin.palette.controlBackground
        border.width: box.activeFocus ? 2 : 1
        border.color: box.activeFocus ? Skin.palette.accent : Qt.alpha(Skin.palette.accent, box.classic ? 0.25 : 0.45)
    }

    delegate: ItemDelegate {
        id: row

        required property int index
        required property var modelData
        readonly property string title: box.textRole && row.modelData !== undefined && row.modelData !== null
            && typeof row.modelData === "object" ? String(row.modelData[box.textRole]) : String(row.modelData)

        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: box.highlightedIndex === row.index
        contentItem: Text {
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.highlighted ? Skin.palette.onAccent : Skin.palette.label
            font: box.font
        }
        background: Rectangle {
            color: row.highlighted ? Skin.palette.accent : "transparent"
            radius: box.classic ? 4 : 0
        }
    }

    popup: Popup {
        y: box.height + 2
        width: box.width
        implicitHeight: Math.min(contentItem.implicitHeight + 8, 320)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
        }
        background: Rectangle {
            color: Skin.palette.panelBackground
            radius: box.cornerRadius
            border.width: 1
            border.color: Skin.palette.separator
        }
    }
    SkinFocusRing {
        control: box
    }
}
