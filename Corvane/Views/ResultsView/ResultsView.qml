import QtQuick
import QtQuick.Layouts
import Corvane

// The scan results page: header, after-clean banner, the three result columns (or the
// empty state), the action bar, and the clean confirmation with the processing card over
// it. Filtering, grouping, counts and texts come from the presenter, the page's one way to
// the scan and clean controllers; the search text and the category live in the results
// state the application keeps and outlive the page. "打开设置" in the empty state asks the
// window for the settings (settingsRequested). The columns reach the window's edges; the
// background, the margin and the title size come from the page frame.
SkinFixedPage {
    id: page

    required property ScanController scanController
    required property CleanController cleanController
    required property ResultsPageState resultsState
    required property AppSettings settings

    readonly property alias presenter: presenter
    readonly property bool classic: Skin.style.confirmationStyle === SkinStyle.DesktopDesign
    // The page's type design: default under classic and precision, monospaced elsewhere.
    readonly property string pageFont: Skin.style.fonts.page

    signal settingsRequested()

    objectName: "resultsView"
    margin: Skin.style.page.columnsMargin
    titleSize: Skin.style.page.prominentTitleSize

    ResultsPresenter {
        id: presenter
        scanController: page.scanController
        cleanController: page.cleanController
        pageState: page.resultsState
    }

    // After a clean the keys go to the banner's "撤销", the control the user wants next; after
    // an undo, and after "重置筛选" took its own button away, to the list. A clean ends with
    // its button disabled and its confirmation gone, and a page that opened this one
    // (查看清理清单) takes its focused button along: the keyboard goes on to the list, or to
    // "撤销" once nothing is left, instead of to no control.
    readonly property bool cleaning: presenter.isCleaning
    property bool undoing: false
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onCleaningChanged: if (!cleaning) Qt.callLater(page.focusAfterClean)
    onVisibleChanged: if (visible) Qt.callLater(page.keepKeyboardFocus)
    Component.onCompleted: Qt.callLater(page.keepKeyboardFocus)
    // qmllint enable type
    function focusAfterClean() {
        const undone = page.undoing
        page.undoing = false
        if (!page.visible)
            return
        if (undone && content.hasItems && resultsList.listView.count > 0)
            resultsList.listView.forceActiveFocus(Qt.TabFocusReason)
        else if (!undone && banner.focusUndo())
            return
        page.keepKeyboardFocus()
    }
    function keepKeyboardFocus() {
        if (!page.visible || !keys.isStranded(page.Window.activeFocusItem))
            return
        if (content.hasItems && resultsList.listView.count > 0)
            resultsList.listView.forceActiveFocus(Qt.TabFocusReason)
        else
            banner.focusUndo()
    }
    function focusListAfterReset() {
        if (page.visible && content.hasItems && resultsList.listView.count > 0)
            resultsList.listView.forceActiveFocus(Qt.TabFocusReason)
    }
    KeyboardFocus {
        id: keys
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ResultsHeader {
            Layout.fillWidth: true
            presenter: presenter
            pageFont: page.pageFont
            titleSize: page.titleSize
            onFiltersReset: page.focusListAfterReset()
        }
        ResultsDivider {
            Layout.fillWidth: true
        }
        CleanResultBanner {
            id: banner
            objectName: "resultsView.banner"
            Layout.fillWidth: true
            presenter: presenter
            visible: presenter.hasLastOperation
            onUndoStarted: page.undoing = true
        }
        // What "排除此路径" took out of the list, and where to undo it.
        Text {
            objectName: "resultsView.excludedNotice"
            Layout.fillWidth: true
            Layout.leftMargin: Skin.style.page.margin
            Layout.rightMargin: Skin.style.page.margin
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            visible: text.length > 0
            text: presenter.excludedNotice
            textFormat: Text.PlainText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.family: page.pageFont
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
        }

        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property bool hasItems: presenter.itemCount > 0

            ResultsEmptyState {
                objectName: "resultsView.emptyState"
                anchors.fill: parent
                visible: !content.hasItems
                presenter: presenter
                settings: page.settings
                noMatch: false
                onOpenSettingsRequested: page.settingsRequested()
            }

            RowLayout {
                objectName: "resultsView.columns"
                anchors.fill: parent
                visible: content.hasItems
                spacing: 0

                ResultsSidebar {
                    Layout.preferredWidth: 210
                    Layout.fillHeight: true
                    presenter: presenter
                }
                ResultsDivider {
                    vertical: true
                    Layout.fillHeight: true
                }
                ResultsList {
                    id: resultsList
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    presenter: presenter
                    settings: page.settings
                    pageFont: page.pageFont
                    onSettingsRequested: page.settingsRequested()
                    onFiltersReset: page.focusListAfterReset()
                }
                ResultsDivider {
                    vertical: true
                    Layout.fillHeight: true
                }
                Rectangle {
                    objectName: "resultsView.inspectorColumn"
                    Layout.preferredWidth: 260
                    Layout.fillHeight: true
                    color: SkinKit.fade(Skin.palette.label, 0.02)

                    ItemInspector {
                        anchors.fill: parent
                        anchors.margins: 12
                        presenter: presenter
                        itemID: presenter.focusedItemID
                    }
                }
            }
        }

        ResultsDivider {
            Layout.fillWidth: true
        }
        ResultsActionBar {
            Layout.fillWidth: true
            presenter: presenter
        }
    }

    // The clean confirmation: the skinned dialog under the console skins, the desktop alert
    // under classic. A plan that moves nothing only offers to close. The processing card
    // lies above the skinned confirmation (which lies at z 100).
    overlays: [
        SkinConfirmDialog {
            objectName: "resultsView.confirmDialog"
            anchors.fill: parent
            isPresented: !page.classic && presenter.hasPendingPlan
            title: "确认清理？"
            message: presenter.cleanConfirmationMessage
            confirmTitle: Texts.t("移入废纸篓")
            destructive: true
            showsConfirm: presenter.pendingPlanAllowsItems
            onCancel: presenter.dismissPendingPlan()
            onConfirm: presenter.confirmClean()
        },
        SkinConfirmAlert {
            objectName: "resultsView.cleanAlert"
            presented: page.classic && presenter.hasPendingPlan
            title: Texts.t("确认清理？")
            message: presenter.cleanConfirmationMessage
            confirmTitle: Texts.t("移入废纸篓")
            showsConfirm: presenter.pendingPlanAllowsItems
            destructive: false
            confirmIsDefault: true
            answersReturn: true
            onCancelled: if (presenter.hasPendingPlan) presenter.dismissPendingPlan()
            onConfirmed: presenter.confirmClean()
        },
        ResultsProcessingCard {
            anchors.fill: parent
            z: 101
            visible: presenter.isCleaning
        }
    ]
}
