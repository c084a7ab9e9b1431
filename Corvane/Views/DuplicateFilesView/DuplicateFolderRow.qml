import QtQuick
import QtQuick.Layouts
import Corvane

// One compare folder: its path, shortened in the middle with the full path as tooltip, and
// its remove button.
Item {
    id: row

    required property string path

    signal remove()

    // Gives the keyboard to this row's remove button.
    function focusRemove() {
        removeButton.forceActiveFocus(Qt.TabFocusReason)
    }

    objectName: "duplicateFolderRow"
    implicitHeight: layout.implicitHeight + 12

    SkinSurface {
        anchors.fill: parent
        shape: SkinSurface.ContinuousRect
        radius: 6
        fills: [SkinKit.fade(Skin.palette.label, 0.025)]
    }

    RowLayout {
        id: layout
        x: 9
        width: parent.width - 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        SkinSymbol {
            name: "folder.fill"
            size: 13
            color: Skin.palette.accent
        }
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: DuplicatePageKit.shownPath(row.path)
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.emphasis
            color: Skin.palette.label
            SkinToolTip {
                visible: hover.hovered
                text: DuplicatePageKit.shownPath(row.path)
            }
            HoverHandler { id: hover }
        }
        DuplicateIconButton {
            id: removeButton
            objectName: "duplicateFolderRow.remove"
            // A spacer of at least 8 pt, with the row's spacing on either side of it.
            Layout.leftMargin: 16
            symbol: "xmark.circle.fill"
            symbolSize: 14
            tip: Texts.t("移除")
            onClicked: row.remove()
        }
    }
}
