import QtQuick
import QtQuick.Layouts
import Corvane

// The confirmation dialog over a page: a question, and a destructive removal with a long
// message that wraps.
GalleryPageFrame {
    component Host: Item {
        id: host
        property alias dialog: dialog
        Layout.fillWidth: true
        Layout.preferredHeight: 330

        Column {
            x: 20
            y: 20
            spacing: 8
            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    width: host.width - 40
                    height: 36
                    color: SkinKit.fade(Skin.palette.panelBackground, 0.9)
                    border.color: Skin.palette.separator
                    Text {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: "~/Library/Caches/com.example.app" + parent.index
                        font.family: Fonts.mono
                        font.pixelSize: 11
                        color: Skin.palette.label
                    }
                }
            }
        }

        SkinConfirmDialog {
            id: dialog
            anchors.fill: parent
            isPresented: true
        }
    }

    GalleryCaption { text: "question (destructive false)" }
    Host {
        dialog.title: "恢复这次清理的全部文件？"
        dialog.message: "文件会放回原来的位置；同名项目已存在时会另起名字。"
        dialog.confirmTitle: "恢复"
    }

    GalleryCaption { text: "destructive, long message" }
    Host {
        dialog.title: "永久删除 3 个项目？"
        dialog.message: "这些项目将从废纸篓中永久删除，无法恢复。需要管理员权限的项目会交给辅助程序处理；删除开始后不能中途取消，请确认其中没有仍需保留的文件。"
        dialog.confirmTitle: "永久删除"
        dialog.destructive: true
    }
}
