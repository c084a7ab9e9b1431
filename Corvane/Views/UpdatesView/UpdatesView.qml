pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The updates page: on request, the bundles of /Applications and ~/Applications whose appcast
// announces a newer version, with a link to each download page, the Flatpak apps with an
// update waiting, and how many bundles came from the App Store. Nothing starts by itself. Each showing of the page gets a fresh model from the
// navigator; the page talks to its presenter only.
SkinPage {
    id: page

    required property UpdatesModel pageModel

    readonly property alias presenter: presenter

    objectName: "updatesView"
    spacing: 16

    UpdatesPagePresenter {
        id: presenter
        model: page.pageModel
    }

    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true
        Text {
            text: Texts.t("更新程序")
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.title
            font.pixelSize: page.titleSize
            font.bold: true
            color: Skin.palette.label
        }
        Text {
            text: Texts.t("检查 Flatpak 应用的更新，以及声明了 appcast 更新源的第三方应用。")
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.section
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    SkinCard {
        objectName: "updatesView.info"
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 10
            SkinSymbol {
                name: "arrow.triangle.2.circlepath"
                size: Skin.style.text.body.size
                color: Skin.palette.accent
                Layout.alignment: Qt.AlignTop
                Layout.margins: 14
                Layout.rightMargin: 0
                Layout.preferredWidth: size
                Layout.preferredHeight: size
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Layout.margins: 14
                Layout.leftMargin: 0
                Text {
                    text: Texts.t("只检查声明了 appcast 更新源的应用与 Flatpak 应用")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.Medium
                    color: Skin.palette.label
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    text: Texts.t("Flatpak 应用由 flatpak 向其远程仓库询问，可在软件中心打开或复制更新命令。检查会请求各 App 的 appcast，不会上传任何本地信息。")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "updatesView.folders"
                    text: presenter.foldersText
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    SkinCard {
        objectName: "updatesView.check"
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 12
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.margins: 14
                Layout.rightMargin: 0
                Text {
                    objectName: "updatesView.status"
                    text: presenter.statusText
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.section
                    color: Skin.palette.label
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "updatesView.appStoreLine"
                    visible: presenter.showsAppStoreLine
                    text: presenter.appStoreLine
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                }
                Text {
                    objectName: "updatesView.flatpakUnreadable"
                    visible: presenter.showsFlatpakUnreadable
                    text: presenter.flatpakUnreadableText
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "updatesView.flatpakUnreachable"
                    visible: presenter.showsFlatpakUnreachable
                    text: presenter.flatpakUnreachableText
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.label
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "updatesView.unreadable"
                    visible: presenter.showsUnreadable
                    text: presenter.unreadableText
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            SkinSpinner {
                objectName: "updatesView.progress"
                visible: presenter.isChecking
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            SkinButton {
                objectName: "updatesView.checkButton"
                text: Texts.t("检查更新")
                primary: true
                enabled: presenter.canCheck
                onClicked: presenter.check()
                Layout.rightMargin: 14
            }
        }
    }

    SkinCard {
        objectName: "updatesView.list"
        visible: presenter.showsList
        Layout.fillWidth: true
        contentItem: ColumnLayout {
            spacing: 0
            Repeater {
                model: presenter.rows
                delegate: UpdateRow {
                    Layout.fillWidth: true
                    onOpenDownload: id => presenter.openDownload(id)
                    onOpenSoftwareCentre: id => presenter.openSoftwareCentre(id)
                    onCopyCommand: id => presenter.copyUpdateCommand(id)
                    copied: presenter.copiedId === updateId
                }
            }
        }
    }

    SkinCard {
        objectName: "updatesView.appStore"
        visible: presenter.showsAppStoreCard
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 10
            SkinSymbol {
                name: "storefront"
                size: Skin.style.text.body.size
                color: Skin.palette.secondaryLabel
                Layout.leftMargin: 14
                Layout.preferredWidth: size
                Layout.preferredHeight: size
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.margins: 14
                Layout.leftMargin: 0
                Text {
                    text: presenter.appStoreTitle
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.section
                    color: Skin.palette.label
                }
                Text {
                    text: Texts.t("这里只统计数量，不检查也不更新它们。")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
