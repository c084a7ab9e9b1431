import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "StartupSummary"
    when: windowShown

    QtObject {
        id: fakeSettings
        property string appSkin: "steam"
        property int largeFileThresholdMB: 200
        property bool scanAppLeftovers: false
    }

    Component {
        id: summary
        StartupSummary { width: 600; height: 400; settings: fakeSettings }
    }

    function test_ruleCountAndSettings() {
        const item = createTemporaryObject(summary, testCase, { ruleCount: 72, ruleLoadError: "" })
        verify(item)
        compare(findChild(item, "ruleSummary").text, "已载入 72 条扫描规则")
        verify(findChild(item, "settingsSummary").text.indexOf("steam") >= 0)
        verify(findChild(item, "settingsSummary").text.indexOf("200 MB") >= 0)
    }

    function test_loadErrorReplacesCount() {
        const item = createTemporaryObject(summary, testCase, { ruleCount: 0, ruleLoadError: "规则表为空。" })
        compare(findChild(item, "ruleSummary").text, "规则表为空。")
    }
}
