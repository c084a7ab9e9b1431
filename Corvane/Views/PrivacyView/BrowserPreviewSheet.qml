pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The read-only preview of one browser: while it reads, the progress; when its files are
// there but cannot be read, why; otherwise the sites that hold cookies and the recent
// downloads, on two tabs. It changes nothing; cleaning happens on the privacy page.
ConsoleSheetChrome {
    id: sheet

    required property PrivacyPagePresenter presenter

    objectName: "browserPreviewSheet"
    showsHazard: true
    implicitWidth: 560
    implicitHeight: 460
    width: 560
    height: 460

    Keys.onEscapePressed: sheet.presenter.closePreview()

    // The keyboard starts on the tabs once the browser is read, else on 关闭; a read that ends
    // while the sheet itself holds the focus moves it there too.
    function takeFocus() {
        if (previewTabs.visible)
            previewTabs.forceActiveFocus(Qt.TabFocusReason)
        else
            closeButton.forceActiveFocus(Qt.TabFocusReason)
    }
    readonly property string previewState: presenter.previewState
    onPreviewStateChanged: if (sheet.activeFocus && keys.isStranded(sheet.Window.activeFocusItem)) sheet.takeFocus()
    KeyboardFocus {
        id: keys
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 0
            ColumnLayout {
                spacing: 3
                Text {
                    objectName: "browserPreviewSheet.consoleLine"
                    visible: Skin.style.console
                    text: sheet.presenter.previewConsoleLine
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    font.bold: true
                    font.letterSpacing: 0.8
                    color: Skin.palette.accent
                }
                Text {
                    objectName: "browserPreviewSheet.title"
                    text: sheet.presenter.previewTitle
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.title
                    font.pixelSize: Skin.style.display.chipFigure
                    font.bold: true
                    color: Skin.palette.label
                }
            }
            Item {
                Layout.fillWidth: true
            }
            SkinButton {
                id: closeButton
                objectName: "browserPreviewSheet.close"
                text: Skin.style.console ? Texts.t("[CLOSE] 关闭") : Texts.t("关闭")
                onClicked: sheet.presenter.closePreview()
            }
        }

        RowLayout {
            objectName: "browserPreviewSheet.loading"
            visible: sheet.presenter.previewState === "loading"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Item {
                Layout.fillWidth: true
            }
            SkinSpinner {
                running: parent.visible
                implicitWidth: 18
                implicitHeight: 18
            }
            Text {
                text: Texts.t("正在读取…")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.accent
            }
            Item {
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            objectName: "browserPreviewSheet.blocked"
            visible: sheet.presenter.previewState === "blocked"
            spacing: 10
            Layout.fillWidth: true
            Layout.fillHeight: true
            Item {
                Layout.fillHeight: true
            }
            SkinSymbol {
                name: "lock.shield"
                width: 29
                height: 29
                size: 29
                color: Skin.palette.secondaryLabel
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                objectName: "browserPreviewSheet.blockedHeading"
                text: sheet.presenter.blockedHeading
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                color: Skin.palette.label
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                text: Texts.t("这些记录的文件存在但无法读取，请检查它们的访问权限后再预览与清理。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
                Layout.leftMargin: 40
                Layout.rightMargin: 40
            }
            Item {
                Layout.fillHeight: true
            }
        }

        ColumnLayout {
            objectName: "browserPreviewSheet.browsing"
            visible: sheet.presenter.previewState === "browsing"
            spacing: 12
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16

            SkinSegmentedControl {
                id: previewTabs
                objectName: "browserPreviewSheet.tabs"
                label: Texts.t("预览")
                options: ["sites", "downloads"]
                selection: sheet.presenter.previewTab
                // The tabs' own names, shown as they are.
                titleFor: option => option === "sites" ? "登录站点" : "最近下载"
                onActivated: option => sheet.presenter.previewTab = option
                Layout.fillWidth: true
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BrowserPreviewList {
                    objectName: "browserPreviewSheet.sites"
                    anchors.fill: parent
                    visible: sheet.presenter.previewTab === "sites"
                    model: sheet.presenter.sites
                    emptyText: "没有可预览的登录站点"
                    delegate: BrowserSiteRow {
                        width: ListView.view.width
                    }
                }
                BrowserPreviewList {
                    objectName: "browserPreviewSheet.downloads"
                    anchors.fill: parent
                    visible: sheet.presenter.previewTab === "downloads"
                    model: sheet.presenter.downloads
                    emptyText: "没有可预览的下载记录"
                    delegate: BrowserDownloadRow {
                        width: ListView.view.width
                    }
                }
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Text {
                    visible: Skin.style.console
                    text: "READ.ONLY"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    font.letterSpacing: 0.5
                    color: Skin.palette.accent
                }
                Text {
                    visible: Skin.style.console
                    text: "//"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    font.letterSpacing: 0.5
                    color: SkinKit.fade(Skin.palette.accent, 0.4)
                }
                Text {
                    text: Texts.t("只读预览，不会修改任何数据。清理请回到隐私页勾选对应条目。")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    font.letterSpacing: 0.5
                    color: Skin.palette.secondaryLabel
                    Layout.fillWidth: true
                }
            }
        }
    }
}
