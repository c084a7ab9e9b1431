import QtQuick
import QtQuick.Layouts
import Corvane

// One file of a duplicate search up close: its name and folder, the embedded preview, and
// show in the file manager, open with the default application, close. It reads and changes
// nothing of the search.
ConsoleSheetChrome {
    id: sheet

    // The file: a path (or a file URL).
    required property string url
    readonly property string path: url.startsWith("file:") ? preview.file.path : url
    readonly property alias preview: preview

    signal dismiss()

    // "关闭" is the default: Return closes unless a button with the focus takes it.
    Keys.onReturnPressed: sheet.answerReturn()
    Keys.onEnterPressed: sheet.answerReturn()
    // Audio and video pause and resume by Space from the moment the sheet opens; a button with
    // the focus keeps Space for itself.
    Keys.onSpacePressed: event => event.accepted = preview.togglePlayback()
    KeyboardFocus {
        id: sheetKeys
    }

    function answerReturn() {
        if (!sheetKeys.pressButton(sheet.Window.activeFocusItem))
            sheet.dismiss()
    }

    objectName: "duplicatePreviewSheet"
    showsHazard: true
    implicitWidth: 760
    implicitHeight: 560
    width: 760
    height: 560

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 10
            SkinSymbol {
                name: "doc"
                size: 18
                color: Skin.palette.accent
            }
            Column {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 2
                Text {
                    objectName: "duplicatePreviewSheet.name"
                    width: parent.width
                    text: DuplicatePageKit.fileName(sheet.path)
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Text {
                    objectName: "duplicatePreviewSheet.folder"
                    width: parent.width
                    text: DuplicatePageKit.folderOf(sheet.path)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                }
            }
            DuplicateIconButton {
                objectName: "duplicatePreviewSheet.close"
                implicitWidth: 24
                symbol: "xmark.circle.fill"
                symbolSize: 18
                onClicked: sheet.dismiss()
            }
        }

        DuplicateDivider { Layout.fillWidth: true }

        QuickLookFileView {
            id: preview
            Layout.fillWidth: true
            Layout.fillHeight: true
            url: sheet.url
        }

        DuplicateDivider { Layout.fillWidth: true }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 10
            SkinButton {
                objectName: "duplicatePreviewSheet.reveal"
                text: Texts.t("在文件管理器中显示")
                onClicked: DuplicatePageKit.reveal(sheet.path)
            }
            SkinButton {
                objectName: "duplicatePreviewSheet.open"
                text: Texts.t("用默认应用打开")
                onClicked: DuplicatePageKit.openWithDefaultApp(sheet.path)
            }
            Item { Layout.fillWidth: true }
            SkinButton {
                objectName: "duplicatePreviewSheet.done"
                primary: true
                text: Texts.t("关闭")
                onClicked: sheet.dismiss()
            }
        }
    }
}
