import QtQuick
import QtQuick.Layouts
import Corvane

// 03 ALERT: the low-disk alert and its threshold (usable only while the alert is on).
SettingsSection {
    id: section

    required property AppSettings settings

    number: "03"
    title: "提醒"
    code: "ALERT"

    SettingsSwitchBlock {
        objectName: "settings.diskAlertEnabled"
        title: "磁盘空间不足时提醒"
        note: "低于阈值时托盘图标显示警告，并发送一次本地通知。"
        checked: section.settings.diskAlertEnabled
        onToggled: on => section.settings.diskAlertEnabled = on
        Layout.fillWidth: true
    }
    SettingsStepperRow {
        objectName: "settings.diskAlertThresholdGB"
        enabled: section.settings.diskAlertEnabled
        title: "阈值"
        value: section.settings.diskAlertThresholdGB
        lower: 1
        upper: 200
        step: 5
        valueText: v => SettingsKit.unitText(v, " GB")
        onStepped: v => section.settings.diskAlertThresholdGB = v
        Layout.fillWidth: true
    }
}
