import QtQuick
import QtQuick.Layouts
import Corvane

// What to know before removing traces: quit the applications, where the files go, and that
// traces whose files cannot be read are not listed.
SkinCard {
    objectName: "privacyView.notice"
    cornerRadius: 12

    contentItem: RowLayout {
        spacing: 10
        SkinSymbol {
            name: "hand.raised.fill"
            // No size of its own: the body text's.
            width: Skin.style.text.body.size
            height: Skin.style.text.body.size
            size: Skin.style.text.body.size
            color: Skin.palette.accent
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 14
            Layout.leftMargin: 14
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Layout.margins: 14
            Layout.leftMargin: 0
            Text {
                text: Texts.t("移除前请先退出对应的 App")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                font.weight: Font.Medium
                color: Skin.palette.label
            }
            Text {
                text: Texts.t("这些文件会移入废纸篓；浏览器与聊天记录可能无法从服务器恢复。清空废纸篓前仍可在「删除历史」里恢复。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
            Text {
                text: Texts.t("无法读取的浏览器与信息记录不会出现在列表里；若缺少它们，请检查这些文件的访问权限。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
        }
    }
}
