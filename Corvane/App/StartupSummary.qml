import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// What the application loaded at start: the rule table and the current settings.
Pane {
    id: root

    required property QtObject settings
    required property int ruleCount
    required property string ruleLoadError

    readonly property string ruleText: ruleLoadError.length > 0
        ? ruleLoadError
        : qsTr("已载入 %1 条扫描规则").arg(ruleCount)

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            objectName: "ruleSummary"
            text: root.ruleText
            textFormat: Text.PlainText
            font.pixelSize: 20
            color: root.ruleLoadError.length > 0 ? "firebrick" : palette.text
        }
        Label {
            objectName: "settingsSummary"
            textFormat: Text.PlainText
            text: qsTr("皮肤：%1 · 大文件阈值：%2 MB · 应用残留：%3")
                .arg(root.settings.appSkin)
                .arg(root.settings.largeFileThresholdMB)
                .arg(root.settings.scanAppLeftovers ? qsTr("开") : qsTr("关"))
        }
    }
}
