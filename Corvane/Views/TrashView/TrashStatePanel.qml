import QtQuick
import Corvane

// The loading, empty and permission panels: a centred column on a skin card that takes all
// the room it is given.
SkinCard {
    id: panel

    // "loading", "empty" or "permission"
    property string kind: "loading"
    property bool showsSettingsButton: false

    signal openTrashFolder()

    cornerRadius: 12
    frostedTone: "cool"
    objectName: "trashView." + kind + "Panel"

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitWidth: column.implicitWidth + 48
        implicitHeight: column.implicitHeight + 48

        Column {
            id: column
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 560)
            spacing: 14

            // The desktop's spinner at its regular size.
            SkinSpinner {
                implicitWidth: 32
                implicitHeight: 32
                visible: panel.kind === "loading"
                running: visible
                anchors.horizontalCenter: parent.horizontalCenter
                color: Skin.palette.accent
            }
            TrashIconTile {
                visible: panel.kind !== "loading"
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: panel.kind === "empty" ? "trash.slash" : "lock.shield"
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: panel.kind === "loading" ? Texts.t("正在读取废纸篓…")
                    : panel.kind === "empty" ? Texts.t("废纸篓是空的")
                    : Texts.t("允许访问后，再查看废纸篓")
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.display.sheetHeading
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            Text {
                visible: panel.kind !== "loading"
                width: panel.kind === "permission" ? Math.min(parent.width, 440) : parent.width
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: panel.kind === "empty" ? Texts.t("没有可清理的项目。")
                    : Texts.t("系统拒绝读取废纸篓。请检查废纸篓文件夹的访问权限；当前无法读取，不代表里面没有文件。")
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
            }
            Item {
                visible: panel.kind !== "loading"
                width: parent.width
                height: 3 + openButton.implicitHeight
                TrashUtilityButton {
                    id: openButton
                    objectName: "trashView.openTrashFolder." + panel.kind
                    y: 3
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Texts.t("在文件管理器中打开")
                    symbol: "folder"
                    onClicked: panel.openTrashFolder()
                }
            }
        }
    }
}
