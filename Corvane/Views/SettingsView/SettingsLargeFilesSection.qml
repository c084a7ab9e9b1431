pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// 04 BIGFILES: size threshold, age and the personal folders the large-file search covers.
SettingsSection {
    id: section

    required property AppSettings settings
    required property SettingsEditor editor

    number: "04"
    title: "大文件"
    code: "BIGFILES"

    SettingsStepperRow {
        objectName: "settings.largeFileThresholdMB"
        title: "阈值"
        value: section.settings.largeFileThresholdMB
        lower: 100
        upper: 20000
        step: 100
        valueText: v => SettingsKit.unitText(v, " MB")
        onStepped: v => section.settings.largeFileThresholdMB = v
        Layout.fillWidth: true
    }
    SettingsStepperRow {
        objectName: "settings.largeFileMinAgeDays"
        title: "修改时间"
        value: section.settings.largeFileMinAgeDays
        lower: 0
        upper: 365
        step: 7
        valueText: v => SettingsKit.ageText(v)
        onStepped: v => section.settings.largeFileMinAgeDays = v
        Layout.fillWidth: true
    }
    ColumnLayout {
        spacing: 10
        Layout.fillWidth: true
        Repeater {
            model: SettingsKit.largeFileRootChoices()
            delegate: SettingsSwitchBlock {
                required property var modelData
                objectName: "settings.largeFileRoot." + modelData.name
                title: modelData.title
                // Re-read whenever the set changes.
                checked: section.settings.largeFileRoots.indexOf(modelData.name) >= 0
                onToggled: on => section.editor.setLargeFileRoot(modelData.name, on)
                Layout.fillWidth: true
            }
        }
    }
}
