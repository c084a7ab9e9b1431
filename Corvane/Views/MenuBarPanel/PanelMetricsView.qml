import QtQuick
import Corvane

// The metric section of the standard panel in the chosen style: loads the layout named by
// `style` ("cards", "ring", "list" or "compact"; anything else is cards).
Loader {
    id: view

    required property MonitorModel monitor
    required property AppSettings settings
    property ScanController scanModel: null
    property var shell: null
    property string style: settings ? settings.panelStyle : "cards"

    signal openMainWindowRequested()

    readonly property var layouts: ({
        cards: "PanelCardsMetrics.qml",
        ring: "PanelRingMetrics.qml",
        list: "PanelListMetrics.qml",
        compact: "PanelCompactMetrics.qml"
    })

    readonly property string layoutFile: layouts[style] !== undefined ? layouts[style] : layouts.cards

    function reload() {
        setSource(layoutFile, { monitor: view.monitor, settings: view.settings, scanModel: view.scanModel,
                               shell: view.shell })
    }

    objectName: "panelMetricsView"
    onLayoutFileChanged: reload()
    Component.onCompleted: reload()

    onLoaded: {
        item.monitor = Qt.binding(() => view.monitor)
        item.settings = Qt.binding(() => view.settings)
        item.scanModel = Qt.binding(() => view.scanModel)
        item.openMainWindowRequested.connect(view.openMainWindowRequested)
    }
}
