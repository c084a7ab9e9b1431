import QtQuick
import QtQuick.Layouts
import Corvane

// Permanent deletion cannot be undone and leaves no history.
Item {
    id: note

    readonly property TrashDress dress: TrashSkin.dress(Skin.style)
    readonly property color tint: dress.brownCaution ? TrashSkin.brown(Skin.palette.dark) : Skin.palette.accent

    objectName: "trashView.cautionNote"
    implicitHeight: row.implicitHeight + 18

    SkinSurface {
        anchors.fill: parent
        shape: note.dress.cardShape
        radius: note.dress.cardRadius
        cut: note.dress.cut
        fills: [SkinKit.fade(note.dress.brownCaution ? Skin.palette.orange : Skin.palette.accent, 0.07)]
    }
    RowLayout {
        id: row
        x: 12
        y: 9
        width: parent.width - 24
        spacing: 7
        SkinSymbol {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            implicitWidth: 11
            implicitHeight: 11
            size: 11
            name: "exclamationmark.triangle"
            color: note.tint
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Texts.t("彻底删除不可恢复，也不会进入删除历史。需要找回文件，请先在文件管理器中处理。")
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.secondary
            color: note.tint
        }
    }
}
