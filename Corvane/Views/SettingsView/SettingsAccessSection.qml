import QtQuick
import QtQuick.Layouts
import Corvane

// 07 ACCESS: whether the application can read the user's files, a re-check, and the way
// back into the guide. File permissions are the only gate here, so there is no system
// settings pane to open. Both buttons report upward.
SettingsSection {
    id: section

    // Raw value of the last probe: "granted", "denied" or "unknown".
    property string accessState: "granted"
    // Off outside the application (pictures): the re-check is disabled, the guide link hidden.
    property bool actionsEnabled: false
    readonly property bool granted: accessState === "granted"

    signal recheckRequested()
    signal reopenGuideRequested()

    number: "07"
    title: "权限与隐私"
    code: "ACCESS"

    Item {
        implicitHeight: Math.max(stateSymbol.height, stateColumn.implicitHeight)
        Layout.fillWidth: true
        SkinSymbol {
            id: stateSymbol
            objectName: "settings.access.symbol"
            anchors.verticalCenter: parent.verticalCenter
            name: section.granted ? "checkmark.shield.fill" : "lock.shield.fill"
            // At the size of the surrounding text.
            size: Skin.style.text.body.size
            color: section.granted ? Skin.palette.green : Skin.palette.orange
        }
        Column {
            id: stateColumn
            anchors.left: stateSymbol.right
            anchors.leftMargin: 9
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "settings.access.title"
                text: section.granted ? Texts.t("主文件夹可读取")
                    : section.accessState === "denied" ? Texts.t("主文件夹不可读取") : Texts.t("未检测到权限")
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.emphasis
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            Text {
                width: parent.width
                text: Texts.t("扫描按文件权限读取主文件夹里的缓存、日志、邮件附件、浏览器记录与废纸篓。")
                wrapMode: Text.Wrap
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }
    }
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        SkinButton {
            objectName: "settings.access.recheck"
            text: Texts.t("重新检测")
            enabled: section.actionsEnabled
            onClicked: section.recheckRequested()
        }
        Item { Layout.fillWidth: true }
        SettingsTextButton {
            objectName: "settings.access.reopenGuide"
            visible: section.actionsEnabled
            text: Texts.t("重新查看引导")
            textColor: Skin.palette.accent
            pixelSize: Skin.style.size.secondary
            family: Skin.style.fonts.page
            weight: Font.Normal
            onClicked: section.reopenGuideRequested()
        }
    }
}
