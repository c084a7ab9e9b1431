import QtQuick
import QtQuick.Layouts
import Corvane

// One extra module's card: its symbol and title over the module's body.
SkinCard {
    id: card

    required property string module
    required property MonitorModulesPresenter presenter
    property bool compact: false

    readonly property int edge: compact ? 12 : 18
    readonly property int bodySize: compact ? Skin.style.size.secondary : Skin.style.size.running

    objectName: "monitor.module." + module
    cornerRadius: compact ? 8 : 12
    frostedTone: "cool"
    implicitHeight: column.implicitHeight + 2 * edge

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: card.edge
            spacing: 12

            RowLayout {
                spacing: 6
                SkinSymbol {
                    name: MonitorModuleCatalog.symbol(card.module)
                    size: card.compact ? 12 : 14
                    color: title.color
                }
                Text {
                    id: title
                    text: MonitorModuleCatalog.title(card.module)
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: card.compact ? Skin.style.size.running : Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.style.controlDesign === SkinStyle.DesktopDesign ? Skin.palette.label : Skin.palette.accent
                }
            }

            Loader {
                objectName: "monitor.module." + card.module + ".body"
                Layout.fillWidth: true
                sourceComponent: {
                    switch (card.module) {
                    case "trends": return trends
                    case "memoryDetails": return memoryDetails
                    case "processes": return processes
                    case "diskActivity": return diskActivity
                    case "battery": return battery
                    case "networkDetails": return networkDetails
                    case "systemInfo": return systemInfo
                    }
                    return null
                }
            }
        }
    }

    // Qt 6.4's Loader refuses bound components ("Cannot instantiate bound component outside its
    // creation context"), so these stay unbound and the lint cannot follow the ids they read.
    // qmllint disable unqualified
    Component {
        id: trends
        MonitorTrendModule {
            presenter: card.presenter
            compact: card.compact
        }
    }
    Component {
        id: memoryDetails
        ColumnLayout {
            spacing: 8
            MonitorDetailRows {
                rows: card.presenter.memoryRows
                fontSize: card.bodySize
                Layout.fillWidth: true
            }
            MonitorNote { text: Texts.t("内存占用高不等于内存不足，分类数据不应直接相加。") }
        }
    }
    Component {
        id: processes
        MonitorProcessModule {
            presenter: card.presenter
            fontSize: card.bodySize
        }
    }
    Component {
        id: diskActivity
        ColumnLayout {
            spacing: 8
            MonitorDetailRows {
                rows: card.presenter.diskRows
                fontSize: card.bodySize
                Layout.fillWidth: true
            }
            MonitorNote { text: Texts.t("物理磁盘合计 · 约每 3 秒采样") }
        }
    }
    Component {
        id: battery
        ColumnLayout {
            spacing: 8
            MonitorNote {
                visible: !card.presenter.batteryKnown
                text: card.presenter.detailUnavailableText
                font.pixelSize: card.bodySize
            }
            MonitorDetailRows {
                rows: card.presenter.batteryRows
                fontSize: card.bodySize
                Layout.fillWidth: true
            }
            MonitorNote {
                visible: card.presenter.batteryKnown && !card.presenter.hasBattery
                text: Texts.t("未检测到内置电池")
                font.pixelSize: card.bodySize
            }
        }
    }
    Component {
        id: networkDetails
        MonitorNetworkModule {
            presenter: card.presenter
            fontSize: card.bodySize
        }
    }
    Component {
        id: systemInfo
        MonitorDetailRows {
            rows: card.presenter.systemRows
            fontSize: card.bodySize
        }
    }
    // qmllint enable unqualified
}
