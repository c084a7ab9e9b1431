import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// What the application loaded at start: the rule table and the current settings.
Pane {
    id: root

    required property QtObject settings
    required property int ruleCount
    required property string ruleLoadError

    readonly property string ruleText: ruleLoadError.length > 0
        ? ruleLoadError
        : Texts.f("已载入 %lld 条扫描规则", [ruleCount])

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
            text: Texts.f("皮肤：%@ · 大文件阈值：%lld MB · 应用残留：%@", [
                root.settings.appSkin,
                root.settings.largeFileThresholdMB,
                Texts.t(root.settings.scanAppLeftovers ? "开" : "关")])
        }
    }
}
