pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The busiest-processes card's body: the order picker and the first five processes.
ColumnLayout {
    id: module

    required property MonitorModulesPresenter presenter
    property int fontSize: Skin.style.size.running

    spacing: 10
    Layout.fillWidth: true

    SkinSegmentedControl {
        objectName: "monitorProcesses.order"
        label: Texts.t("排序")
        options: [false, true]
        selection: module.presenter.sortByMemory
        titleFor: option => option ? Texts.t("内存") : "CPU"
        onActivated: option => module.presenter.sortByMemory = option
        implicitHeight: 28
        Layout.fillWidth: true
    }

    Text {
        visible: module.presenter.processRows.length === 0
        text: module.presenter.detailUnavailableText
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: module.fontSize
        color: Skin.palette.secondaryLabel
    }

    Repeater {
        model: module.presenter.processRows

        RowLayout {
            id: processRow

            required property var modelData

            objectName: "monitorProcesses.row"
            spacing: 8
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: "monitorProcesses.name"
                    text: processRow.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Skin.style.fonts.page
                    font.pixelSize: module.fontSize
                    color: Skin.palette.label
                    Layout.fillWidth: true
                }
                Text {
                    text: processRow.modelData.pidText
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                }
            }
            Text {
                objectName: "monitorProcesses.value"
                text: processRow.modelData.value
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: module.fontSize
                color: Skin.palette.label
                Layout.leftMargin: 4
            }
        }
    }

    MonitorNote { text: Texts.t("仅列出可读取的进程 · CPU 单核为 100%") }

    AbstractButton {
        id: openMonitor
        objectName: "monitorProcesses.openSystemMonitor"
        visible: module.presenter.hasSystemMonitor
        text: Texts.t("打开系统监视器")
        Accessible.name: text
        onClicked: module.presenter.openSystemMonitor()
        contentItem: Text {
            text: openMonitor.text
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: module.fontSize
            color: Skin.palette.accent
        }
        background: null
        SkinFocusRing {
            control: openMonitor
        }
    }
}
