import QtQuick
import QtQuick.Layouts
import Corvane

// The scan results page: header, after-clean banner, the three result columns (or the
// empty state), the action bar, and the clean confirmation with the processing card over
// it. Filtering, grouping, counts and texts come from the presenter; everything listed,
// the selection, the search text, the category and every clean live in the scan model.
Item {
    id: page

    required property ScanModel scanModel
    required property AppSettings settings
    required property var shell

    readonly property alias presenter: presenter
    readonly property bool classic: Skin.style.isClassic
    // The page's type design: default under classic and precision, monospaced elsewhere.
    readonly property string pageFont: Skin.style.fonts.page

    objectName: "resultsView"

    ResultsPresenter {
        id: presenter
        scanModel: page.scanModel
    }

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ResultsHeader {
            Layout.fillWidth: true
            presenter: presenter
            scanModel: page.scanModel
            pageFont: page.pageFont
        }
        ResultsDivider {
            Layout.fillWidth: true
        }
        CleanResultBanner {
            objectName: "resultsView.banner"
            Layout.fillWidth: true
            model: page.scanModel
            visible: page.scanModel.hasLastOperation
        }

        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property bool hasItems: page.scanModel.itemCount > 0

            ResultsEmptyState {
                objectName: "resultsView.emptyState"
                anchors.fill: parent
                visible: !content.hasItems
                model: page.scanModel
                settings: page.settings
                shell: page.shell
                noMatch: false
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
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    presenter: presenter
                    scanModel: page.scanModel
                    settings: page.settings
                    shell: page.shell
                    pageFont: page.pageFont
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
                        model: page.scanModel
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
            model: page.scanModel
        }
    }

    // The clean confirmation: the skinned dialog under the console skins, the desktop alert
    // under classic. A plan that moves nothing only offers to close.
    SkinConfirmDialog {
        objectName: "resultsView.confirmDialog"
        anchors.fill: parent
        isPresented: !page.classic && page.scanModel.hasPendingPlan
        title: "确认清理？"
        message: page.scanModel.cleanConfirmationMessage
        confirmTitle: Texts.t("移入废纸篓")
        destructive: true
        showsConfirm: page.scanModel.pendingPlanAllowsItems
        onCancel: page.scanModel.dismissPendingPlan()
        onConfirm: page.scanModel.confirmClean()
    }
    ResultsCleanAlert {
        scanModel: page.scanModel
        presented: page.classic && page.scanModel.hasPendingPlan
    }

    // Above the skinned confirmation (which lies at z 100).
    ResultsProcessingCard {
        anchors.fill: parent
        z: 101
        visible: page.scanModel.isCleaning
    }
}
