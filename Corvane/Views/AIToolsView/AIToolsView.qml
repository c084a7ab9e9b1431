import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The AI-tools page: the caches, update downloads and old diagnostic logs of three AI coding
// tools, reviewed per tool and moved to the Trash after a confirmation and a second check,
// each clean recorded in the shared history. The window keeps the model, so the scan, the
// selection and the filter survive leaving the page; the page talks to its presenter only.
SkinFixedPage {
    id: page

    required property AIToolsModel keptModel
    required property CleanController cleanController

    readonly property alias presenter: presenter
    readonly property alias confirmDialog: confirmDialog
    readonly property alias scopeSheet: scopePopup
    readonly property AIToolsDress dress: AIToolsSkin.dress(Skin.style)
    // List and detail side by side from this width of the results area on.
    readonly property bool sideBySide: results.width >= 760

    objectName: "aiToolsView"
    margin: 0

    AIToolsPagePresenter {
        id: presenter
        model: page.keptModel
        cleanController: page.cleanController
    }

    // The skin's mark in the bottom-trailing corner, behind everything and out of the way.
    OverviewMark {
        objectName: "aiToolsView.mark"
        visible: page.dress.showsOverviewMark
        design: page.dress.evaMark ? OverviewMark.Eva : OverviewMark.Cyberpunk
        solidFrom: 0.8
        Accessible.ignored: true
        width: Math.min(430, Math.max(0, page.width - 32))
        height: width * 0.6
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        opacity: page.dress.markOpacity
    }
    BrassEngineBase {
        objectName: "aiToolsView.brass"
        visible: page.dress.showsMachinery
        watermark: true
        brass: page.dress.brass
        Accessible.ignored: true
        width: Math.min(420, Math.max(0, page.width - 32))
        height: 110
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        opacity: page.dress.markOpacity
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AIToolsHeader {
            presenter: presenter
            dress: page.dress
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 18
            Layout.bottomMargin: 12
        }

        AIToolsStatusSection {
            visible: presenter.showsStatus
            presenter: presenter
            dress: page.dress
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.bottomMargin: 12
        }

        AIToolsFilterBar {
            visible: presenter.showsStatus
            presenter: presenter
            dress: page.dress
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.bottomMargin: 10
        }

        Item {
            id: mainArea
            objectName: "aiToolsView.mainArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0

            AIToolsStateCard {
                anchors.fill: parent
                visible: presenter.mainState !== "results"
                presenter: presenter
                dress: page.dress
            }

            Item {
                id: results
                objectName: "aiToolsView.results"
                visible: presenter.mainState === "results"
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                anchors.bottomMargin: 10

                RowLayout {
                    anchors.fill: parent
                    visible: page.sideBySide
                    spacing: 14

                    SkinCard {
                        cornerRadius: 12
                        clip: true
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        contentItem: AIToolsUnitList {
                            presenter: presenter
                            dress: page.dress
                            scrollsBody: true
                            active: page.sideBySide
                        }
                    }
                    SkinCard {
                        cornerRadius: 12
                        clip: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: Math.max(270, Math.min(332, results.width * 0.31))
                        contentItem: AIToolsDetailPane {
                            presenter: presenter
                            dress: page.dress
                            scrollsBody: true
                        }
                    }
                }

                Flickable {
                    id: stacked
                    objectName: "aiToolsView.stacked"
                    anchors.fill: parent
                    visible: !page.sideBySide
                    contentWidth: width
                    contentHeight: stackedColumn.implicitHeight + 12
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: SkinScrollBar {}

                    ColumnLayout {
                        id: stackedColumn
                        width: stacked.width
                        spacing: 12

                        SkinCard {
                            cornerRadius: 12
                            clip: true
                            Layout.fillWidth: true
                            contentItem: AIToolsUnitList {
                                presenter: presenter
                                dress: page.dress
                                scrollsBody: false
                                active: !page.sideBySide
                            }
                        }
                        SkinCard {
                            cornerRadius: 12
                            clip: true
                            Layout.fillWidth: true
                            contentItem: AIToolsDetailPane {
                                presenter: presenter
                                dress: page.dress
                                scrollsBody: false
                            }
                        }
                    }
                }
            }
        }

        AIToolsCleanBar {
            visible: presenter.showsStatus
            presenter: presenter
            dress: page.dress
            Layout.fillWidth: true
        }
    }

    overlays: [
        SkinConfirmDialog {
            id: confirmDialog
            objectName: "aiToolsView.confirmDialog"
            anchors.fill: parent
            // The skinned dialog under every skin, classic too.
            isPresented: presenter.confirming
            title: Texts.t("确认清理所选项目？")
            message: presenter.confirmationMessage
            confirmTitle: Texts.t("移入废纸篓")
            destructive: true
            onCancel: presenter.cancelClean()
            onConfirm: presenter.confirmClean()
        },
        SkinSheet {
            id: scopePopup
            objectName: "aiToolsView.scopeSheet"
            width: Math.max(Math.min(620, page.width - 40), Math.min(560, page.width))
            height: Math.max(Math.min(580, page.height - 40), Math.min(460, page.height))
            visible: presenter.showsScope
            onClosed: presenter.showsScope = false
            defaultItem: scopeContent.doneButton
            background: Item {}
            // The content's id makes it immediate, not deferred; nothing needs the deferral.
            // qmllint disable deferred-property-id
            contentItem: AIToolsScopeSheet {
                // qmllint enable deferred-property-id
                id: scopeContent
                presenter: presenter
                dress: page.dress
            }
        }
    ]
}
