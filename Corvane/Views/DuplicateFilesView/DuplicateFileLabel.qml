import QtQuick
import Corvane

// A file's name above its folder, each on at most two lines, shortened in the middle; the
// folder's tooltip is the full path.
Column {
    id: label

    required property string path
    property string fontFamily: Fonts.sans

    spacing: 5

    Text {
        width: parent.width
        text: DuplicatePageKit.elideMiddle(DuplicatePageKit.fileName(label.path), font.family,
                                                 font.pixelSize, width, 2)
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
        font.family: label.fontFamily
        font.pixelSize: Skin.style.size.running
        font.weight: Font.Medium
        color: Skin.palette.label
    }
    // Selectable, so the folder can be copied.
    TextEdit {
        id: folder
        objectName: "duplicateFileLabel.folder"
        width: parent.width
        readOnly: true
        selectByMouse: true
        activeFocusOnTab: false
        selectionColor: SkinKit.fade(Skin.palette.accent, 0.4)
        selectedTextColor: Skin.palette.label
        text: DuplicatePageKit.elideMiddle(DuplicatePageKit.folderOf(label.path), font.family,
                                                 font.pixelSize, width, 2)
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAnywhere
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.secondary
        color: Skin.palette.secondaryLabel
        SkinToolTip {
            visible: hover.hovered
            text: DuplicatePageKit.shownPath(label.path)
        }
        HoverHandler { id: hover }
    }
}
