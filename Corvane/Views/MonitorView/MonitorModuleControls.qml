pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane

// The settings card that chooses what the drop-down panels show: the count, then the
// thirteen modules in three groups, each with a switch. Groups sit beside their heading
// where there is room (heading 130 wide, switches in two columns at least 380 wide), else
// below it in columns of at least 200.
SkinCard {
    id: controls

    required property AppSettings settings

    readonly property bool wide: width - 40 >= 130 + 24 + 380

    objectName: "monitorModuleControls"
    cornerRadius: 12
    frostedTone: "cool"
    implicitHeight: column.implicitHeight + 40

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 18

            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true

                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    Text {
                        text: Texts.t("面板显示内容")
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.text.headline.size
                        font.weight: Skin.style.text.headline.weight
                        color: Skin.palette.label
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "monitorModuleControls.count"
                        text: MonitorModuleCatalog.countText(controls.settings.menuBarMonitorModules)
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.secondary
                        font.weight: Font.Medium
                        color: Skin.palette.accent
                    }
                }
                Text {
                    text: Texts.t("仅影响托盘面板，系统状态页仍显示完整信息。")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            Repeater {
                model: MonitorModuleCatalog.groups()

                ColumnLayout {
                    id: group

                    required property var modelData

                    spacing: 16
                    Layout.fillWidth: true

                    Rectangle {
                        color: Skin.palette.separator
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                    }

                    GridLayout {
                        columns: controls.wide ? 2 : 1
                        columnSpacing: 24
                        rowSpacing: 12
                        Layout.fillWidth: true

                        ColumnLayout {
                            spacing: 4
                            Layout.topMargin: 6
                            Layout.preferredWidth: controls.wide ? 130 : -1
                            Layout.maximumWidth: controls.wide ? 130 : Infinity
                            Layout.alignment: Qt.AlignTop
                            Text {
                                text: group.modelData.title
                                textFormat: Text.PlainText
                                font.family: Skin.style.fonts.page
                                font.pixelSize: Skin.style.size.running
                                font.weight: Font.DemiBold
                                color: Skin.palette.label
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Text {
                                text: group.modelData.subtitle
                                textFormat: Text.PlainText
                                font.family: Skin.style.fonts.page
                                font.pixelSize: Skin.style.size.secondary
                                color: Skin.palette.secondaryLabel
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }

                        GridLayout {
                            id: switches
                            columns: controls.wide ? 2 : Math.max(1, Math.floor((width + 12) / 212))
                            columnSpacing: 12
                            rowSpacing: 8
                            Layout.fillWidth: true
                            Layout.minimumWidth: controls.wide ? 380 : 0

                            Repeater {
                                model: group.modelData.members

                                RowLayout {
                                    id: toggleRow

                                    required property string modelData
                                    // Qt 6.4's qmllint knows no array methods on string lists.
                                    // qmllint disable type
                                    readonly property bool shown: controls.settings.menuBarMonitorModules.indexOf(modelData) >= 0
                                    // qmllint enable type

                                    spacing: 12
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: switches.columns > 1 ? 1 : -1
                                    Layout.minimumHeight: 32

                                    SkinSymbol {
                                        name: MonitorModuleCatalog.symbol(toggleRow.modelData)
                                        size: 13
                                        color: Skin.palette.secondaryLabel
                                        Layout.preferredWidth: 17
                                        // Symbol and title sit 8 apart, closer than the row's 12.
                                        Layout.rightMargin: 8 - toggleRow.spacing
                                    }
                                    Text {
                                        objectName: "monitor.settings.title." + toggleRow.modelData
                                        text: MonitorModuleCatalog.title(toggleRow.modelData)
                                        textFormat: Text.PlainText
                                        font.family: Skin.style.fonts.page
                                        font.pixelSize: Skin.style.size.running
                                        color: Skin.palette.label
                                        // One line: Qt 6.4's nested grids do not re-measure a wrapped
                                        // title's height, which left the narrow rows overlapping.
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                    SkinSwitch {
                                        id: moduleSwitch
                                        objectName: "monitor.settings.toggle." + toggleRow.modelData
                                        Accessible.name: MonitorModuleCatalog.title(toggleRow.modelData)
                                        checked: toggleRow.shown
                                        onToggled: {
                                            controls.settings.menuBarMonitorModules = MonitorModuleCatalog.toggled(
                                                controls.settings.menuBarMonitorModules, toggleRow.modelData, checked)
                                            checked = Qt.binding(() => toggleRow.shown)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
