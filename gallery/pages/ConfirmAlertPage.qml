import QtQuick
import Corvane

// The desktop alert over a page: the destructive kind with its caution sign and a message
// that wraps; the default button is "取消".
Item {
    ThemedPageBackground {
        anchors.fill: parent
    }

    SkinConfirmAlert {
        objectName: "galleryAlert"
        presented: true
        title: Texts.t("确认清理？")
        message: "3 项 · 1.2 GB 将移入废纸篓，之后可在「删除历史」里恢复。\n\n1 项会被跳过：\n· Caches：应用正在运行"
        confirmTitle: Texts.t("移入废纸篓")
        destructive: true
    }
}
