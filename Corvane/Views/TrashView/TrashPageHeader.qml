import QtQuick
import QtQuick.Layouts
import Corvane

// Title, subtitle (hidden while the last message is an error) and the file manager button.
RowLayout {
    id: header

    property bool showsSubtitle: true

    signal openTrashFolder()

    function focusFolderButton() {
        folderButton.forceActiveFocus(Qt.TabFocusReason)
    }

    spacing: 14

    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true
        Text {
            objectName: "trashView.title"
            text: Texts.t("废纸篓")
            font.family: Skin.style.fonts.title
            font.pixelSize: Skin.style.page.titleSize
            font.bold: true
            color: Skin.palette.label
        }
        Text {
            objectName: "trashView.subtitle"
            visible: header.showsSubtitle
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Texts.t("先核对，再决定哪些可以永久删除。")
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.emphasis
            color: Skin.palette.secondaryLabel
        }
    }
    TrashUtilityButton {
        id: folderButton
        objectName: "trashView.openTrashFolder"
        // The row's gap, a spacer of at least 4 and the row's gap again.
        Layout.leftMargin: 4 + 14
        text: Texts.t("在文件管理器中打开")
        symbol: "folder"
        onClicked: header.openTrashFolder()
    }
}
