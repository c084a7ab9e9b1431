import QtQuick
import QtQuick.Templates as T
import Corvane

// The content of the main window: the sidebar, and the page of the selected section with
// the console status bar above it under every skin but classic. Pages are built anew on
// every change of section, with the typed inputs the navigator hands out; the models of
// four pages live as long as this view (the navigator keeps them). What a page asks of the
// application it asks by a signal, answered here.
Item {
    id: root

    required property AppShell shell

    readonly property alias navigator: nav
    readonly property alias sidebar: sidebar
    readonly property alias page: page
    readonly property alias statusBar: statusBar.item
    // The guide's sheet once the guide was first presented; null before.
    readonly property alias onboardingSheet: onboardingSheet.item

    objectName: "rootView"
    implicitWidth: 1080
    implicitHeight: 700

    // Return and Enter that no item of a page took press the focused button, as Space does.
    Keys.onReturnPressed: event => event.accepted = returnKeys.pressButton(root.Window.activeFocusItem)
    Keys.onEnterPressed: event => event.accepted = returnKeys.pressButton(root.Window.activeFocusItem)
    KeyboardFocus {
        id: returnKeys
    }

    Navigator {
        id: nav
        context: root.shell.pageContext
        onSelectionChanged: root.loadPage()
    }

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.pageBackground
    }

    T.SplitView {
        id: split
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: 1
            color: Skin.palette.separator
        }

        SidebarView {
            id: sidebar
            T.SplitView.minimumWidth: 200
            T.SplitView.preferredWidth: 216
            T.SplitView.maximumWidth: 260
            navigator: nav
            scanController: root.shell.scanController
            historyModel: root.shell.historyModel
            cleanController: root.shell.cleanController
            settings: root.shell.settings
            onOpenSettings: root.shell.showSettings()
        }

        Item {
            id: detail
            objectName: "rootView.detail"
            T.SplitView.fillWidth: true
            clip: true

            // Built only under the skins that show it; loaded from its file, so that its types
            // load only then.
            Loader {
                id: statusBar
                active: Skin.style.console
                width: detail.width
                // An emptied loader keeps its last size.
                height: item ? (item as Item).implicitHeight : 0
                source: "../Skin/ConsoleStatusBar.qml"
                onLoaded: {
                    item.section = Qt.binding(() => nav.section)
                    item.scanning = Qt.binding(() => sidebar.model.scanning)
                    item.progress = Qt.binding(() => sidebar.model.scanProgress)
                    item.lastOperation = Qt.binding(() => sidebar.model.lastOperation)
                }
            }

            Loader {
                id: page
                objectName: "rootView.page"
                anchors.top: statusBar.bottom
                anchors.bottom: parent.bottom
                width: detail.width
                property string shownSection
            }

            // The pages' requests to the application; pages without the signal ignore it.
            Connections {
                target: page.item
                ignoreUnknownSignals: true
                function onSettingsRequested() {
                    root.shell.showSettings()
                }
            }
        }
    }

    // The first-run guide, shown while the onboarding model says so. Its sheet is built the
    // first time the guide is presented and kept from then on; most windows never show it.
    Loader {
        id: onboardingSheet
        anchors.fill: parent

        function build() {
            if (!item && root.shell.onboarding.isPresented)
                setSource("../Views/Onboarding/OnboardingSheet.qml", { model: root.shell.onboarding })
        }

        onLoaded: {
            item.hostWindow = Qt.binding(() => root.Window.window)
            item.startScanRequested.connect(() => root.startOnboardingScan(root.shell.onboarding.quickScan))
            item.finishedWithoutScan.connect(() => root.finishOnboardingWithoutScan())
        }
    }

    Connections {
        target: root.shell.onboarding
        function onIsPresentedChanged() {
            onboardingSheet.build()
        }
    }

    Component.onCompleted: {
        loadPage()
        shell.startWindowServices()
        onboardingSheet.build()
    }

    function loadPage() {
        if (page.shownSection === nav.section && page.item)
            return
        // The page left behind is hidden while its bindings still run, so that its window
        // shortcuts (live only while their page is visible) stop at once: the Loader drops the
        // page's bindings with it, and the page itself goes only later.
        if (page.item)
            (page.item as Item).visible = false
        page.source = ""
        page.shownSection = nav.section
        page.setSource(nav.pageUrl, nav.pageProperties())
    }

    // The onboarding's two exits: both show the overview; the first also starts the first
    // scan, a quick one unless the user asked for the full scan.
    function startOnboardingScan(quickScan) {
        nav.selection = "overview"
        shell.startOnboardingScan(quickScan)
    }

    function finishOnboardingWithoutScan() {
        nav.selection = "overview"
    }
}
