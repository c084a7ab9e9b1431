import QtQuick
import QtQuick.Layouts
import Corvane

// The extensions page: the app extensions of the bundles in /Applications and
// ~/Applications (pluginkit) and the GNOME Shell extensions, grouped by purpose, searched,
// opened for their details and switched on or off. Each showing of the page gets a fresh model from the navigator; the
// page talks to its presenter only. Pictures and tests hand in prepared models.
SkinPage {
    id: page

    required property ExtensionsModel pageModel
    property bool scansOnAppear: true

    readonly property alias presenter: presenter

    objectName: "extensionsView"
    spacing: 16

    ExtensionsPagePresenter {
        id: presenter
        model: page.pageModel
    }

    Component.onCompleted: if (scansOnAppear) presenter.appear()

    ColumnLayout {
        spacing: 5
        Layout.fillWidth: true
        Text {
            text: Texts.t("程序扩展")
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.title
            font.pixelSize: page.titleSize
            font.bold: true
            color: Skin.palette.label
        }
        Text {
            text: Texts.t("管理 GNOME Shell 扩展与第三方 App 提供的扩展。")
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.emphasis
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    SkinCard {
        objectName: "extensionsView.info"
        cornerRadius: 10
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 10
            SkinSymbol {
                name: "info.circle"
                size: Skin.style.text.body.size
                color: Skin.palette.accent
                Layout.leftMargin: 12
                Layout.preferredWidth: size
                Layout.preferredHeight: size
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                Layout.rightMargin: 12
                Text {
                    text: Texts.t("只列出 GNOME Shell 的用户与系统扩展文件夹里的扩展")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    font.weight: Font.Medium
                    color: Skin.palette.label
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    text: Texts.t("切换后可能需重新打开所属应用；系统自带的 App 扩展不在此列。")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "extensionsView.shellSource"
                    text: presenter.shellSourceText
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    SkinCard {
        objectName: "extensionsView.loading"
        visible: presenter.listState === "loading"
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 10
            SkinSpinner {
                running: parent.visible
                implicitWidth: 18
                implicitHeight: 18
                Layout.margins: 20
                Layout.rightMargin: 0
            }
            Text {
                text: Texts.t("正在读取扩展…")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
        }
    }

    SkinCard {
        objectName: "extensionsView.empty"
        visible: presenter.listState === "empty"
        Layout.fillWidth: true
        contentItem: ColumnLayout {
            spacing: 8
            SkinSymbol {
                name: "puzzlepiece.extension"
                size: 29
                color: Skin.palette.secondaryLabel
                Layout.topMargin: 28
                Layout.preferredWidth: 29
                Layout.preferredHeight: 29
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                text: Texts.t("没有找到第三方扩展")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                font.weight: Font.DemiBold
                color: Skin.palette.label
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: presenter.emptyReason.length > 0 ? 0 : 28
            }
            Text {
                objectName: "extensionsView.emptyReason"
                visible: presenter.emptyReason.length > 0
                text: presenter.emptyReason
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.bottomMargin: 28
            }
        }
    }

    ExtensionsListCard {
        visible: presenter.listState === "list"
        presenter: presenter
        Layout.fillWidth: true
    }

    Text {
        objectName: "extensionsView.userExtensionsOff"
        visible: presenter.showsUserExtensionsOff
        text: presenter.userExtensionsOffText
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.running
        color: Skin.palette.secondaryLabel
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Text {
        objectName: "extensionsView.note"
        visible: presenter.showsNote
        text: presenter.noteText
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.running
        color: Skin.palette.secondaryLabel
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
