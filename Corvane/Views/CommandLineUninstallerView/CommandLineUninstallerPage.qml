import QtQuick
import QtQuick.Layouts
import Corvane

// The uninstaller page in its command-line mode: title, the rescan button, the packages, the
// outcome of the last uninstall and the confirmation before one. Each showing of the page
// gets a new package model from the navigator (a new page scans afresh); pictures and tests
// hand in a prepared one.
SkinFixedPage {
    id: page

    required property CleanController cleanController
    required property CLIPackageModel pageModel
    property bool scansOnAppear: true

    readonly property alias presenter: presenter
    readonly property string titleFont: Skin.style.fonts.title
    readonly property CLIPackageModel model: presenter.model

    objectName: "commandLineUninstallerPage"
    margin: Skin.style.page.listMargin

    CommandLineUninstallerPresenter {
        id: presenter
        model: page.pageModel
        cleanController: page.cleanController
    }

    Component.onCompleted: if (scansOnAppear) presenter.appear()

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    text: Texts.t("卸载器")
                    textFormat: Text.PlainText
                    font.family: page.titleFont
                    font.pixelSize: page.titleSize
                    font.bold: true
                    color: Skin.palette.label
                }
                Text {
                    text: Texts.t("把应用和命令行软件，移除得清楚、可控。")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.callout
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            SkinButton {
                objectName: "commandLineUninstallerPage.rescan"
                text: Texts.t("重新扫描")
                symbol: "arrow.clockwise"
                enabled: presenter.canRescan
                onClicked: presenter.rescan()
                Layout.alignment: Qt.AlignBottom
            }
        }

        CommandLineUninstallerView {
            presenter: presenter
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
        }

        Rectangle {
            objectName: "commandLineUninstallerPage.outcome"
            readonly property color tone: page.model && page.model.lastMessageIsError ? Skin.palette.red : Skin.palette.green
            visible: page.model !== null && page.model.hasLastMessage
            radius: 8
            color: SkinKit.fade(tone, 0.1)
            implicitHeight: outcome.implicitHeight + 20
            Layout.fillWidth: true
            Text {
                id: outcome
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                text: page.model ? page.model.lastMessage : ""
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.body
                color: parent.tone
                wrapMode: Text.Wrap
            }
        }
    }

    overlays: SkinConfirmDialog {
        objectName: "commandLineUninstallerPage.confirm"
        anchors.fill: parent
        isPresented: presenter.confirming
        title: Texts.t("卸载命令行软件？")
        message: presenter.confirmationMessage
        confirmTitle: Texts.t("用包管理器卸载")
        destructive: true
        onCancel: presenter.cancelUninstall()
        onConfirm: presenter.confirmUninstall()
    }
}
