import QtQuick
import Corvane

// "Quick look" and "show in the file manager" for one file.
Row {
    id: actions

    required property string path
    property real symbolSize: 12

    signal preview(string path)

    spacing: 8

    DuplicateIconButton {
        objectName: "fileActions.preview"
        symbol: "eye"
        symbolSize: actions.symbolSize
        tip: Texts.t("快速查看")
        onClicked: actions.preview(actions.path)
    }
    DuplicateIconButton {
        objectName: "fileActions.reveal"
        symbol: "folder"
        symbolSize: actions.symbolSize
        tip: Texts.t("在文件管理器中显示")
        onClicked: DuplicatePageKit.reveal(actions.path)
    }
}
