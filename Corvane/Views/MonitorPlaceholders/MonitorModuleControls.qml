import QtQuick
import QtQuick.Layouts
import Corvane

// Stand-in for the monitor's module switches until the monitor page lands: one switch per
// module, in three groups, writing the panel's module set. Delete this folder when the real
// views arrive.
SkinCard {
    id: controls

    property AppSettings settings: null

    readonly property var chosen: settings ? settings.menuBarMonitorModules : []
    readonly property var groups: [
        { title: "基础指标", members: ["storage", "memory", "cpu", "network", "power", "vpn"] },
        { title: "性能与趋势", members: ["trends", "memoryDetails", "processes", "diskActivity"] },
        { title: "设备与连接", members: ["battery", "networkDetails", "systemInfo"] }
    ]

    function toggle(module, on) {
        const next = controls.chosen.filter(name => name !== module)
        if (on)
            next.push(module)
        controls.settings.menuBarMonitorModules = next
    }

    objectName: "monitorModuleControls"
    cornerRadius: 12
    implicitHeight: column.implicitHeight + 28

    contentItem: Item {
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10

            Repeater {
                model: controls.groups

                delegate: ColumnLayout {
                    id: group
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4

                    Text {
                        text: Texts.t(group.modelData.title)
                        textFormat: Text.PlainText
                        font.pixelSize: Skin.style.size.callout
                        font.bold: true
                        color: Skin.palette.label
                    }

                    Flow {
                        Layout.fillWidth: true
                        spacing: 12

                        Repeater {
                            model: group.modelData.members

                            delegate: Row {
                                id: entry
                                required property string modelData
                                spacing: 6

                                SkinSwitch {
                                    objectName: "monitor.settings.toggle." + entry.modelData
                                    checked: controls.chosen.includes(entry.modelData)
                                    onToggled: controls.toggle(entry.modelData, checked)
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry.modelData
                                    textFormat: Text.PlainText
                                    font.pixelSize: Skin.style.size.caption
                                    color: Skin.palette.secondaryLabel
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
