import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The uninstaller page: applications (bundles, moved to the Trash with the leftovers the
// user ticks) and command-line packages (removed by their package manager), one mode at a
// time. Each showing of the page gets fresh models from the navigator; the page talks to its
// presenters only. Pictures and tests hand in prepared models.
SkinFixedPage {
    id: page

    required property UninstallerPageModels pageModel
    required property CleanController cleanController
    property bool scansOnAppear: true

    readonly property alias presenter: presenter
    readonly property alias packagePresenter: packagePresenter
    readonly property alias confirmDialog: confirmDialog
    readonly property alias confirmAlert: confirmAlert
    readonly property alias detailPopup: detailPopup

    objectName: "uninstallerView"
    margin: Skin.style.page.listMargin

    UninstallerPagePresenter {
        id: presenter
        models: page.pageModel
        cleanController: page.cleanController
        contentWidth: content.width
    }
    CommandLineUninstallerPresenter {
        id: packagePresenter
        model: presenter.packages
        cleanController: page.cleanController
    }

    Component.onCompleted: if (scansOnAppear) presenter.appear()

    // An uninstall ends with its action bar gone, a closed detail sheet takes its focus along:
    // the keyboard goes on to the apps instead of to no control.
    readonly property bool working: presenter.isWorking
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onWorkingChanged: if (!working) Qt.callLater(page.keepKeyboardFocus)
    // qmllint enable type
    function keepKeyboardFocus() {
        if (page.visible && presenter.mode === "apps" && keys.isStranded(page.Window.activeFocusItem))
            appsPane.focusList()
    }
    KeyboardFocus {
        id: keys
    }
    Component.onDestruction: presenter.disappear()
    onVisibleChanged: if (!visible) presenter.disappear()

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                text: Texts.t("卸载器")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.title
                font.pixelSize: page.titleSize
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                text: Texts.t("把应用和命令行软件，移除得清楚、可控。")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.emphasis
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            UninstallerModeSwitch {
                objectName: "uninstallerView.mode"
                label: Texts.t("卸载器")
                options: ["apps", "commandLine"]
                selection: presenter.mode
                titleFor: option => option === "apps" ? Texts.t("应用") : Texts.t("命令行工具")
                symbolFor: option => option === "apps" ? "square.grid.2x2" : "terminal"
                onActivated: option => presenter.mode = option
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 4
            }
            SkinButton {
                objectName: "uninstallerView.rescan"
                text: Texts.t("重新扫描")
                symbol: "arrow.clockwise"
                enabled: presenter.canRescan
                onClicked: presenter.rescan()
            }
        }

        Item {
            id: content
            objectName: "uninstallerView.content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0

            UninstallerAppsPane {
                id: appsPane
                anchors.fill: parent
                visible: presenter.mode === "apps"
                presenter: presenter
            }
            CommandLineUninstallerView {
                anchors.fill: parent
                visible: presenter.mode === "commandLine"
                presenter: packagePresenter
            }
        }

        Rectangle {
            objectName: "uninstallerView.flatpakNotice"
            visible: presenter.showsFlatpakNotice
            radius: 8
            color: SkinKit.fade(Skin.palette.orange, 0.1)
            implicitHeight: flatpakNotice.implicitHeight + 20
            Layout.fillWidth: true
            Column {
                id: flatpakNotice
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: presenter.flatpakNoticeText
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.orange
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: presenter.flatpakNoticeDetail
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
            }
        }

        Item {
            id: statusCard
            objectName: "uninstallerView.status"
            readonly property color tone: presenter.statusIsError ? Skin.palette.red : Skin.palette.green
            visible: presenter.showsStatus
            implicitHeight: status.implicitHeight + 20
            Layout.fillWidth: true
            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.ContinuousRect
                radius: 8
                fills: [SkinKit.fade(statusCard.tone, 0.1)]
            }
            Text {
                id: status
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                text: presenter.statusText
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: statusCard.tone
                wrapMode: Text.Wrap
            }
        }
    }

    overlays: [
        SkinConfirmDialog {
            id: confirmDialog
            objectName: "uninstallerView.confirmDialog"
            anchors.fill: parent
            isPresented: presenter.confirming && Skin.style.confirmationStyle === SkinStyle.ConsoleDesign
            title: presenter.confirmationTitle
            message: presenter.confirmationMessage
            confirmTitle: presenter.confirmTitle
            showsConfirm: presenter.offersConfirm
            destructive: true
            onCancel: presenter.cancelConfirmation()
            onConfirm: presenter.confirmUninstall()
        },
        SkinConfirmAlert {
            id: confirmAlert
            objectName: "uninstallerView.confirmAlert"
            presented: presenter.confirming && Skin.style.confirmationStyle === SkinStyle.DesktopDesign
            title: presenter.confirmationTitle
            message: presenter.confirmationMessage
            confirmTitle: presenter.confirmTitle
            showsConfirm: presenter.offersConfirm
            restoresFocus: true
            onCancelled: presenter.cancelConfirmation()
            onConfirmed: presenter.confirmUninstall()
        },
        SkinConfirmDialog {
            objectName: "uninstallerView.packageConfirm"
            anchors.fill: parent
            isPresented: packagePresenter.confirming && Skin.style.confirmationStyle === SkinStyle.ConsoleDesign
            title: Texts.t("卸载命令行软件？")
            message: packagePresenter.confirmationMessage
            confirmTitle: Texts.t("用包管理器卸载")
            destructive: true
            onCancel: packagePresenter.cancelUninstall()
            onConfirm: packagePresenter.confirmUninstall()
        },
        SkinConfirmAlert {
            objectName: "uninstallerView.packageAlert"
            presented: packagePresenter.confirming && Skin.style.confirmationStyle === SkinStyle.DesktopDesign
            title: Texts.t("卸载命令行软件？")
            message: packagePresenter.confirmationMessage
            confirmTitle: Texts.t("用包管理器卸载")
            restoresFocus: true
            onCancelled: packagePresenter.cancelUninstall()
            onConfirmed: packagePresenter.confirmUninstall()
        },
        SkinSheet {
            id: detailPopup
            objectName: "uninstallerView.detailSheet"
            // Escape is the sheet's own, through its presenter.
            closePolicy: Popup.NoAutoClose
            visible: presenter.showsDetails
            // Closed (Escape, 关闭): the keyboard goes back to the apps.
            // qmllint disable type
            onClosed: Qt.callLater(page.keepKeyboardFocus)
            // qmllint enable type
            background: Item {}
            contentItem: Loader {
                active: detailPopup.visible
                focus: true
                // Qt 6.4's Loader refuses bound components, so this one stays unbound and the lint
                // cannot follow the page's id.
                // qmllint disable unqualified
                sourceComponent: UninstallerDetailSheet {
                    pagePresenter: page.presenter
                    Component.onCompleted: takeFocus()
                }
                // qmllint enable unqualified
            }
        }
    ]
}
