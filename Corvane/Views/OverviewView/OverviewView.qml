import QtQuick
import QtQuick.Templates as T
import Corvane

// The home page: starts and follows the junk scan, sums up the last result by category,
// shows how full the startup volume is and leads into the results and the delete history.
// Everything it shows is derived by its presenter from the shared scan model; the page only
// keeps which category row is open (in the presenter, discarded with the page).
Item {
    id: page

    required property ScanController scanController
    required property ResultsPageState resultsState
    required property Navigator navigator
    required property AppSettings settings
    // May be null; its `showsPermissionCard` decides whether the permission card shows.
    required property OnboardingModel onboarding
    // What the page shows; pictures may hand in a presenter held in a running scan.
    property OverviewPresenter presenter: ownPresenter
    readonly property alias theme: overviewTheme
    // The skin's record: the page's dress, fonts and decoration design.
    readonly property SkinStyle dress: Skin.style
    readonly property int design: dress.overviewDesign
    readonly property string bodyFont: dress.fonts.page
    readonly property bool showsPermissionCard: onboarding !== null && onboarding.showsPermissionCard === true
    readonly property real extraBottomPadding: dress.extraBottomPadding
    // The height of the whole column with its padding (the page scrolls beyond its own).
    readonly property real contentHeight: flick.contentHeight

    // Opens the results page on one category ("" for all) with an empty search and no filter.
    function openResults(category) {
        page.presenter.prepareResults(category || "")
        navigator.selection = "clean"
    }

    function openHistory() {
        navigator.selection = "history"
    }

    // What the Return key does: the scan panel's default button, when it is enabled.
    function performDefaultAction() {
        const button = scanPanel.defaultButton
        if (button === null || !button.visible || !button.enabled)
            return false
        button.clicked()
        return true
    }

    objectName: "overviewView"
    Component.onCompleted: presenter.appear()

    OverviewPresenter {
        id: ownPresenter
        scanController: page.scanController
        resultsState: page.resultsState
        settings: page.settings
    }

    OverviewTheme {
        id: overviewTheme
        style: Skin.style
        colorScheme: Skin.colorScheme
    }

    // Return anywhere in the window presses the default button, unless a button holds the
    // focus: then Return presses that one (the sidebar's scan card, "重新扫描", a row).
    Shortcut {
        sequences: ["Return", "Enter"]
        objectName: "overviewView.returnShortcut"
        context: Qt.WindowShortcut
        enabled: page.visible && scanPanel.defaultButton !== null && scanPanel.defaultButton.enabled
                 && !returnKeys.holdsButton(page.Window.activeFocusItem)
        onActivated: page.performDefaultAction()
    }
    KeyboardFocus {
        id: returnKeys
    }

    // Page background and corner decoration, behind the content and out of the way of input;
    // only the current skin's are built, and their files are read only then.
    Loader {
        anchors.fill: parent
        active: page.design === SkinStyle.NeonOverview
        source: "../../Skin/CyberpunkOverviewBackground.qml"
    }
    Loader {
        anchors.fill: parent
        active: page.design === SkinStyle.SyncTerminalOverview
        source: "../../Skin/SyncTerminalOverviewBackground.qml"
    }
    Loader {
        anchors.fill: parent
        active: page.design === SkinStyle.ResonanceOverview
        sourceComponent: SkinSurface {
            enabled: false
            fills: [{ stops: [0, Skin.palette.fixed.plateTop, 1, Skin.palette.fixed.plateBottom],
                      direction: SkinSurface.Diagonal }]
        }
    }
    Loader {
        anchors.fill: parent
        active: page.design === SkinStyle.ThemedOverview || page.design === SkinStyle.BrassOverview
        source: "../../Skin/ThemedPageBackground.qml"
        onLoaded: item.showsHazard = true
    }
    // Qt 6.4's Loader refuses bound components, so this stays unbound and the lint cannot
    // follow the ids it reads.
    // qmllint disable unqualified
    Loader {
        active: page.dress.sectionMarks
        width: Math.min(500, Math.max(0, page.width - 16))
        height: width * 0.6
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        sourceComponent: OverviewMark {
            objectName: "overviewView.skinMark"
            design: page.design === SkinStyle.SyncTerminalOverview ? OverviewMark.Eva : OverviewMark.Cyberpunk
            opacity: page.design === SkinStyle.SyncTerminalOverview ? 0.3 : 0.52
        }
    }
    Loader {
        active: page.design === SkinStyle.BrassOverview
        width: Math.min(500, Math.max(0, page.width - 16))
        height: 130
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        source: "../../Skin/BrassEngineBase.qml"
        onLoaded: {
            item.objectName = "overviewView.brassWatermark"
            item.watermark = true
            item.brass = Qt.binding(() => Skin.palette.fixed.brass)
            item.opacity = 0.25
        }
    }
    // qmllint enable unqualified

    Flickable {
        id: flick
        objectName: "overviewView.scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Skin.style.page.margin + page.extraBottomPadding
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        T.ScrollBar.vertical: SkinScrollBar {
            policy: flick.contentHeight > flick.height ? T.ScrollBar.AlwaysOn : T.ScrollBar.AsNeeded
        }

        Column {
            id: column
            objectName: "overviewView.column"
            x: Skin.style.page.margin
            y: Skin.style.page.margin
            width: Math.max(0, Math.min(920, flick.width - 2 * Skin.style.page.margin))
            spacing: 18

            OverviewHeader {
                width: column.width
                theme: overviewTheme
                dress: page.dress
                bodyFont: page.bodyFont
            }

            // The blocks below the header are built only while they show; the notices and the
            // empty result share their types with the page, the others load from their files.
            // Qt 6.4's Loader refuses bound components, so these stay unbound and the lint
            // cannot follow the ids they read.
            // qmllint disable unqualified
            Loader {
                objectName: "overviewView.permissionCard"
                active: page.showsPermissionCard
                visible: active
                width: column.width
                // The card needs its model as it is built.
                Component.onCompleted: setSource(Qt.resolvedUrl("../Onboarding/PermissionGuideCard.qml"),
                                                 { model: page.onboarding })
            }

            Loader {
                objectName: "overviewView.loadErrorNotice"
                active: page.presenter.loadErrorText.length > 0
                visible: active
                width: column.width
                sourceComponent: OverviewNotice {
                    objectName: "overviewView.loadErrorNotice"
                    text: page.presenter.loadErrorText
                    symbol: "exclamationmark.octagon"
                    tint: Skin.palette.red
                    textColor: overviewTheme.primaryText
                    family: page.bodyFont
                }
            }

            Loader {
                objectName: "overviewView.failureNotice"
                active: page.presenter.showsFailure
                visible: active
                width: column.width
                sourceComponent: OverviewNotice {
                    objectName: "overviewView.failureNotice"
                    text: page.presenter.failureText
                    symbol: "exclamationmark.octagon"
                    tint: Skin.palette.red
                    textColor: overviewTheme.primaryText
                    family: page.bodyFont
                }
            }
            // qmllint enable unqualified

            OverviewPanel {
                objectName: "overviewView.scanSection"
                width: column.width
                theme: overviewTheme
                hero: true
                padding: 24
                // The page reads the panel's default button, so the panel is built at once.
                contentItem: OverviewScanPanel { // qmllint disable deferred-property-id
                    id: scanPanel
                    presenter: page.presenter
                    theme: overviewTheme
                    dress: page.dress
                    bodyFont: page.bodyFont
                    onOpenResultsRequested: page.openResults("")
                }
            }

            // Unbound for the Loaders, as the panels above: the lint cannot follow the ids.
            // qmllint disable unqualified
            Loader {
                objectName: "overviewView.unreadableNotice"
                active: page.presenter.unreadableText.length > 0
                visible: active
                width: column.width
                sourceComponent: OverviewNotice {
                    objectName: "overviewView.unreadableNotice"
                    text: page.presenter.unreadableText
                    symbol: "exclamationmark.triangle"
                    tint: Skin.palette.orange
                    textColor: overviewTheme.primaryText
                    family: page.bodyFont
                }
            }

            Loader {
                objectName: "overviewView.cancelledNotice"
                active: page.presenter.showsCancelledNotice
                visible: active
                width: column.width
                sourceComponent: OverviewNotice {
                    objectName: "overviewView.cancelledNotice"
                    text: Texts.t("仅保留取消前已扫描到的结果，可重新扫描。")
                    symbol: "stop.circle"
                    tint: overviewTheme.accent
                    textColor: overviewTheme.primaryText
                    family: page.bodyFont
                }
            }

            Loader {
                objectName: "overviewView.categoriesSection"
                active: page.presenter.categoriesSlot === "panel"
                visible: active
                width: column.width
                source: "OverviewCategoriesPanel.qml"
                onLoaded: {
                    item.presenter = Qt.binding(() => page.presenter)
                    item.theme = overviewTheme
                    item.dress = Qt.binding(() => page.dress)
                    item.bodyFont = Qt.binding(() => page.bodyFont)
                    item.openResultsRequested.connect(category => page.openResults(category))
                }
            }

            Loader {
                objectName: "overviewView.emptyResultCard"
                active: page.presenter.categoriesSlot === "emptyResult"
                visible: active
                width: column.width
                sourceComponent: OverviewPanel {
                    theme: overviewTheme
                    hero: false
                    padding: 20
                    contentItem: OverviewLabel {
                        text: Texts.t("本次未发现清理项")
                        symbol: "checkmark.circle"
                        color: overviewTheme.primaryText
                        family: page.bodyFont
                        pixelSize: Skin.style.size.section
                    }
                }
            }

            Loader {
                objectName: "overviewView.sizeNote"
                active: page.presenter.hasResults
                visible: active
                width: column.width
                sourceComponent: OverviewLabel {
                    text: Texts.t("扫描发现的大小不代表立即释放的空间；移入废纸篓后，清空才会释放空间。")
                    symbol: "info.circle"
                    color: overviewTheme.secondaryText
                    family: page.bodyFont
                    pixelSize: Skin.style.size.secondary
                }
            }
            // qmllint enable unqualified

            OverviewPanel {
                objectName: "overviewView.diskSection"
                width: column.width
                theme: overviewTheme
                hero: false
                padding: 18
                contentItem: OverviewStartupDiskPanel {
                    presenter: page.presenter
                    theme: overviewTheme
                    bodyFont: page.bodyFont
                }
            }

            OverviewHistoryEntry {
                width: column.width
                theme: overviewTheme
                bodyFont: page.bodyFont
                onOpenHistoryRequested: page.openHistory()
            }

            Loader {
                active: page.dress.console
                visible: active
                width: column.width
                source: "OverviewClosingStatusRow.qml"
                onLoaded: {
                    item.theme = overviewTheme
                    item.statusTitle = Qt.binding(() => page.presenter.statusTitle)
                }
            }

            Loader {
                active: page.design === SkinStyle.ResonanceOverview
                visible: active
                width: column.width
                height: 105
                source: "../../Skin/ResonanceOverviewBackdrop.qml"
                onLoaded: {
                    item.objectName = "overviewView.resonanceFooter"
                    item.gold = Qt.binding(() => Skin.palette.fixed.gold)
                }
            }
        }
    }
}
