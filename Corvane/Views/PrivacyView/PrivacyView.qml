pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The privacy page: the traces of browsers, recent-files lists and chats found in the home
// folder, one card each, ticked and moved to the Trash after a confirmation as one clean in
// the shared history; and a read-only preview of a browser's sites and downloads. Each
// showing of the page gets fresh models from the navigator; the page talks to its presenter
// only.
Item {
    id: page

    required property PrivacyPageModels pageModel
    required property CleanController cleanController
    property bool scansOnAppear: true

    readonly property alias presenter: presenter
    readonly property alias confirmDialog: confirmDialog
    readonly property alias confirmAlert: confirmAlert
    readonly property alias previewPopup: previewPopup

    objectName: "privacyView"
    implicitHeight: frame.implicitHeight + bar.implicitHeight

    PrivacyPagePresenter {
        id: presenter
        models: page.pageModel
        cleanController: page.cleanController
    }

    Component.onCompleted: if (page.scansOnAppear) presenter.appear()

    // A clean ends with its button disabled: the keyboard goes on to the traces instead of to
    // no control.
    readonly property bool cleanEnabled: presenter.cleanEnabled
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onCleanEnabledChanged: if (!cleanEnabled) Qt.callLater(page.keepKeyboardFocus)
    // qmllint enable type
    function keepKeyboardFocus() {
        if (page.visible && keys.isStranded(page.Window.activeFocusItem) && traceList.visible && traceList.count > 0)
            traceList.forceActiveFocus(Qt.TabFocusReason)
    }
    KeyboardFocus {
        id: keys
    }

    SkinPage {
        id: frame
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top
        spacing: 16
        outcome: (presenter.showsMessage ? presenter.messageText : "") + (presenter.showsSkipped ? presenter.skippedText : "")
        outcomeItem: outcomeBoxes

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                text: Texts.t("隐私")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.title
                font.pixelSize: frame.titleSize
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                text: Texts.t("移除浏览痕迹、文件使用记录与聊天历史。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
        }

        PrivacyNoticeCard {
            Layout.fillWidth: true
        }

        SkinCard {
            objectName: "privacyView.previewCard"
            visible: presenter.browsers.length > 0
            cornerRadius: 12
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 8
                Text {
                    text: Texts.t("按浏览器预览")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    Layout.topMargin: 14
                    Layout.leftMargin: 14
                }
                Text {
                    text: Texts.t("只读查看登录站点与最近下载，再决定是否清理。")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    Layout.fillWidth: true
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                }
                RowLayout {
                    spacing: 8
                    Layout.leftMargin: 14
                    Layout.bottomMargin: 14
                    Repeater {
                        model: presenter.browsers
                        delegate: SkinButton {
                            required property string modelData
                            objectName: "privacyView.preview." + modelData
                            text: presenter.browserTitle(modelData)
                            onClicked: presenter.openPreview(modelData)
                        }
                    }
                }
            }
        }

        SkinCard {
            objectName: "privacyView.loading"
            visible: presenter.listState === "loading"
            cornerRadius: 12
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
                    text: Texts.t("正在扫描隐私痕迹…")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.section
                    color: Skin.palette.secondaryLabel
                    Layout.fillWidth: true
                }
            }
        }

        PrivacyTraceList {
            id: traceList
            visible: presenter.listState === "groups"
            model: presenter.listState === "groups" ? presenter.groups : null
            Layout.fillWidth: true
            onToggled: traceID => presenter.toggle(traceID)
            onRevealRequested: item => frame.reveal(item)
        }

        SkinCard {
            objectName: "privacyView.empty"
            visible: presenter.listState === "empty"
            cornerRadius: 12
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 8
                SkinSymbol {
                    name: "checkmark.shield"
                    width: 29
                    height: 29
                    size: 29
                    color: Skin.palette.secondaryLabel
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 28
                }
                Text {
                    text: Texts.t("没有发现可清理的隐私痕迹")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: Texts.t("浏览器历史、最近使用与聊天记录都可能是空的，或已被其他工具清理。")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    Layout.bottomMargin: 28
                }
            }
        }

        // The clean's result and what it skipped.
        ColumnLayout {
            id: outcomeBoxes
            visible: presenter.showsMessage || presenter.showsSkipped
            spacing: 16
            Layout.fillWidth: true
            PrivacyMessageBox {
                objectName: "privacyView.message"
                visible: presenter.showsMessage
                text: presenter.messageText
                tone: presenter.messageIsWarning ? Skin.palette.orange : Skin.palette.green
                Layout.fillWidth: true
            }
            PrivacyMessageBox {
                objectName: "privacyView.skipped"
                visible: presenter.showsSkipped
                text: presenter.skippedText
                tone: Skin.palette.orange
                Layout.fillWidth: true
            }
        }
    }

    Rectangle {
        id: bar
        objectName: "privacyView.cleanBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: barRow.implicitHeight + 24
        height: implicitHeight
        color: SkinKit.fade(Skin.palette.panelBackground, 0.96)
        Rectangle {
            width: parent.width
            height: 0.5
            color: Skin.palette.glow
        }
        RowLayout {
            id: barRow
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            spacing: 12
            Text {
                objectName: "privacyView.selection"
                text: presenter.selectionText
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                color: Skin.palette.secondaryLabel
            }
            Item {
                Layout.fillWidth: true
            }
            SkinButton {
                objectName: "privacyView.clean"
                primary: true
                text: presenter.cleanTitle
                enabled: presenter.cleanEnabled
                onClicked: presenter.requestClean()
            }
        }
    }

    SkinConfirmDialog {
        id: confirmDialog
        objectName: "privacyView.confirmDialog"
        anchors.fill: parent
        isPresented: presenter.confirming && Skin.style.confirmationStyle === SkinStyle.ConsoleDesign
        // The skinned dialog's texts are shown as written.
        title: "确认移除这些痕迹？"
        message: "会移入废纸篓，清空废纸篓前可在「删除历史」恢复。浏览器或聊天记录可能无法从服务器恢复，请确认已退出相关 App。"
        confirmTitle: "移入废纸篓"
        destructive: true
        onCancel: presenter.cancelClean()
        onConfirm: presenter.confirmClean()
    }
    SkinConfirmAlert {
        id: confirmAlert
        objectName: "privacyView.confirmAlert"
        presented: presenter.confirming && Skin.style.confirmationStyle === SkinStyle.DesktopDesign
        title: Texts.t("确认移除这些痕迹？")
        message: Texts.t("会移入废纸篓，清空废纸篓前可在「删除历史」恢复。浏览器或聊天记录可能无法从服务器恢复，请确认已退出相关 App。")
        confirmTitle: Texts.t("移入废纸篓")
        destructive: false
        restoresFocus: true
        onCancelled: presenter.cancelClean()
        onConfirmed: presenter.confirmClean()
    }

    SkinSheet {
        id: previewPopup
        objectName: "privacyView.previewPopup"
        visible: presenter.previewOpen
        onOpened: (contentItem as BrowserPreviewSheet).takeFocus()
        onClosed: presenter.closePreview()
        background: Item {}
        contentItem: BrowserPreviewSheet {
            presenter: page.presenter
            focus: true
        }
    }
}
