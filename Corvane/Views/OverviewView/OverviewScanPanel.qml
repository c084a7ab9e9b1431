import QtQuick
import Corvane

// Section 01 of the overview: the gauge of the found bytes, the scan status, headline and
// explanation, the live progress of a running scan, the scan buttons, the last scan's date
// and the promise that scanning deletes nothing. Everything it shows comes from the
// presenter; its buttons ask the page to act.
Item {
    id: panel

    property OverviewPresenter presenter
    property OverviewTheme theme
    property var dress: ({})
    property string bodyFont: Fonts.sans

    signal openResultsRequested()

    readonly property bool neon: theme !== null && theme.style.overviewDesign === SkinStyle.NeonOverview
    readonly property bool scanning: presenter ? presenter.isScanning : false
    readonly property string buttons: presenter ? presenter.buttons : "start"
    readonly property color secondaryColor: theme ? theme.secondaryText : "gray"
    readonly property real gaugeBox: 168 + 16
    readonly property bool wide: width >= gaugeBox + 30 + 300
    // The button that answers the Return key, or null.
    readonly property Item defaultButton: buttons === "cancel" ? null : primaryButton

    objectName: "overviewScanPanel"
    implicitHeight: column.implicitHeight

    // The keyboard stays on the scan's buttons as they change: a scan started from them hands
    // the focus to 取消扫描, and its end hands it back to the button that started it (the
    // primary one when that one is gone). A button that leaves keeps the focus hidden or
    // passes it to its loader, so where it was shows after the change.
    property string focusReturnsTo: ""
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onButtonsChanged: Qt.callLater(panel.moveFocus)
    // qmllint enable type

    function moveFocus() {
        const holder = panel.Window.activeFocusItem
        if (holder === null)
            return
        const onRescan = holder === rescanButton || holder.parent === rescanButton
        const onCancel = holder === cancelButton || holder.parent === cancelButton
        if (panel.buttons === "cancel") {
            if (!onRescan && holder !== primaryButton)
                return
            panel.focusReturnsTo = onRescan ? "rescan" : "primary"
            if (cancelButton.item)
                cancelButton.item.forceActiveFocus(Qt.TabFocusReason)
            return
        }
        // Only a focus left behind by a button that went.
        if (!onCancel && holder !== rescanButton && !(holder === primaryButton && !primaryButton.visible))
            return
        if ((panel.focusReturnsTo === "rescan" || holder === rescanButton) && rescanButton.item)
            rescanButton.item.forceActiveFocus(Qt.TabFocusReason)
        else
            primaryButton.forceActiveFocus(Qt.TabFocusReason)
        panel.focusReturnsTo = ""
    }

    Column {
        id: column
        width: panel.width
        spacing: 18

        // The console skins' heading, built only under them. Qt 6.4's Loader refuses bound
        // components, so the file stays unbound and the lint cannot follow the ids.
        // qmllint disable unqualified
        Loader {
            active: panel.dress.console === true
            visible: active
            width: parent.width
            sourceComponent: Text {
                objectName: "overviewScanPanel.heading"
                text: panel.dress.panelHeading || ""
                textFormat: Text.PlainText
                horizontalAlignment: panel.dress.headingTrailing ? Text.AlignRight : Text.AlignLeft
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.letterSpacing: 1
                color: panel.neon ? OverviewPalette.cyberpunkPink
                                  : panel.theme ? panel.theme.accent : "black"
                Accessible.ignored: true
            }
        }
        // qmllint enable unqualified

        // Gauge and text column, side by side or stacked.
        Item {
            width: parent.width
            implicitHeight: panel.wide ? Math.max(panel.gaugeBox, texts.implicitHeight)
                                       : panel.gaugeBox + 24 + texts.implicitHeight

            OverviewGauge {
                id: gauge
                x: panel.wide ? 8 : (parent.width - width) / 2
                y: panel.wide ? (parent.height - panel.gaugeBox) / 2 + 8 : 8
                width: 168
                height: 168
                theme: panel.theme
                totals: panel.presenter ? panel.presenter.gaugeTotals : []
                totalBytes: panel.presenter ? panel.presenter.totalBytes : 0
                title: panel.presenter ? panel.presenter.gaugeValueText : ""
                subtitle: panel.presenter ? panel.presenter.gaugeSubtitle : ""
                count: panel.presenter ? panel.presenter.gaugeCount : undefined
                progress: panel.presenter ? panel.presenter.gaugeProgress : undefined
            }

            Column {
                id: texts
                x: panel.wide ? panel.gaugeBox + 30 : 0
                y: panel.wide ? (parent.height - implicitHeight) / 2 : panel.gaugeBox + 24
                width: parent.width - x
                spacing: 12

                OverviewLabel {
                    objectName: "overviewScanPanel.status"
                    width: parent.width
                    text: panel.presenter ? panel.presenter.statusTitle : ""
                    symbol: panel.presenter ? panel.presenter.statusSymbol : ""
                    color: panel.theme ? panel.theme.signal : "black"
                    family: panel.bodyFont
                    pixelSize: Skin.style.size.running
                    weight: Font.Medium
                }
                Text {
                    objectName: "overviewScanPanel.headline"
                    width: parent.width
                    text: panel.presenter ? panel.presenter.scanHeadline : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: panel.dress.fonts ? panel.dress.fonts.title : Fonts.sans
                    font.pixelSize: Skin.style.size.pageFigure
                    font.weight: Font.Medium
                    color: panel.theme ? panel.theme.primaryText : "black"
                }
                Text {
                    objectName: "overviewScanPanel.description"
                    width: parent.width
                    text: panel.presenter ? panel.presenter.scanDescription : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: panel.bodyFont
                    font.pixelSize: Skin.style.size.emphasis
                    color: panel.secondaryColor
                }

                // The progress of a running scan, built only while one runs; unbound for the
                // Loader, as the heading above.
                // qmllint disable unqualified
                Loader {
                    active: panel.scanning
                    visible: active
                    width: parent.width
                    sourceComponent: Column {
                        spacing: 12

                        Text {
                            objectName: "overviewScanPanel.ruleProgress"
                            width: parent.width
                            text: panel.presenter ? panel.presenter.ruleProgressText : ""
                            textFormat: Text.PlainText
                            font.family: panel.bodyFont
                            font.pixelSize: Skin.style.size.running
                            color: panel.secondaryColor
                        }
                        Text {
                            objectName: "overviewScanPanel.currentRule"
                            visible: text.length > 0
                            width: parent.width
                            text: panel.presenter ? panel.presenter.currentRuleText : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.family: panel.bodyFont
                            font.pixelSize: Skin.style.size.running
                            color: panel.secondaryColor
                        }
                        Item {
                            objectName: "overviewScanPanel.stage"
                            visible: panel.presenter !== null && panel.presenter.showsStageStatus
                            width: parent.width
                            implicitHeight: Math.max(spinner.height, stageText.implicitHeight)

                            SkinSpinner {
                                id: spinner
                                anchors.verticalCenter: parent.verticalCenter
                                running: panel.scanning
                                implicitWidth: 10
                                implicitHeight: 10
                                color: panel.theme ? panel.theme.accent : Skin.palette.accent
                            }
                            Text {
                                id: stageText
                                objectName: "overviewScanPanel.stageText"
                                x: spinner.width + 8
                                width: parent.width - x
                                anchors.verticalCenter: parent.verticalCenter
                                text: panel.presenter ? panel.presenter.stageStatusText : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: panel.bodyFont
                                font.pixelSize: Skin.style.size.secondary
                                color: panel.secondaryColor
                            }
                        }
                        Text {
                            objectName: "overviewScanPanel.slowNote"
                            visible: panel.presenter !== null && panel.presenter.showsSlowStageNote
                            width: parent.width
                            text: Texts.t("大目录或文件比对可能需要一些时间，扫描仍在进行。")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: panel.bodyFont
                            font.pixelSize: Skin.style.size.secondary
                            color: panel.secondaryColor
                        }
                        SkinProgressBar {
                            objectName: "overviewScanPanel.progressBar"
                            width: parent.width
                            value: panel.presenter ? panel.presenter.scanFraction : 0
                            total: 1
                            tint: panel.theme ? panel.theme.accent : undefined
                            Accessible.name: Texts.t("扫描进度")
                        }
                    }
                }

                Flow {
                    objectName: "overviewScanPanel.buttons"
                    width: parent.width
                    spacing: 10
                    topPadding: 3

                    // The secondary buttons load their type from its file when they first show.
                    Loader {
                        id: cancelButton
                        objectName: "overviewScanPanel.cancel"
                        active: panel.buttons === "cancel"
                        visible: active
                        source: "../../Skin/OverviewSecondaryButton.qml"
                        onLoaded: {
                            item.theme = Qt.binding(() => panel.theme)
                            item.font.family = Qt.binding(() => panel.bodyFont)
                            item.text = Texts.t("取消扫描")
                            item.clicked.connect(() => panel.presenter.cancelScan())
                        }
                    }
                    OverviewPrimaryButton {
                        id: primaryButton
                        objectName: "overviewScanPanel.primary"
                        visible: panel.buttons !== "cancel"
                        theme: panel.theme
                        font.family: panel.bodyFont
                        readonly property bool opensResults: panel.buttons === "openResults"
                        text: opensResults ? Texts.t("查看清理清单")
                              : panel.buttons === "rescan" ? Texts.t("重新扫描") : Texts.t("开始扫描")
                        enabled: opensResults || (panel.presenter !== null && panel.presenter.canStartScan)
                        contentItem: Row {
                            spacing: 6
                            SkinSymbol {
                                visible: primaryButton.opensResults
                                anchors.verticalCenter: parent.verticalCenter
                                name: "arrow.right"
                                size: 12
                                width: visible ? 12 : 0
                                height: 12
                                color: primaryButton.foreground
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: primaryButton.text
                                textFormat: Text.PlainText
                                font: primaryButton.font
                                color: primaryButton.foreground
                            }
                        }
                        onClicked: opensResults ? panel.openResultsRequested() : panel.presenter.startScan()
                    }
                    Loader {
                        id: rescanButton
                        objectName: "overviewScanPanel.rescan"
                        active: panel.buttons === "openResults"
                        visible: active
                        source: "../../Skin/OverviewSecondaryButton.qml"
                        onLoaded: {
                            item.theme = Qt.binding(() => panel.theme)
                            item.font.family = Qt.binding(() => panel.bodyFont)
                            item.text = Texts.t("重新扫描")
                            item.enabled = Qt.binding(() => panel.presenter !== null && panel.presenter.canStartScan)
                            item.clicked.connect(() => panel.presenter.startScan())
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: panel.theme ? panel.theme.line : "transparent"
        }

        OverviewFitRow {
            width: parent.width
            minimumGap: 12
            stackSpacing: 8

            Row {
                objectName: "overviewScanPanel.lastScan"
                spacing: 6
                SkinSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "clock"
                    size: 12
                    width: 12
                    height: 12
                    color: panel.secondaryColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.presenter && panel.presenter.lastScanText.length > 0 ? Texts.t("上次扫描")
                                                                                     : Texts.t("尚无扫描记录")
                    textFormat: Text.PlainText
                    font.family: panel.bodyFont
                    font.pixelSize: Skin.style.size.secondary
                    color: panel.secondaryColor
                }
                Text {
                    objectName: "overviewScanPanel.lastScanDate"
                    visible: text.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.presenter ? panel.presenter.lastScanText : ""
                    textFormat: Text.PlainText
                    font.family: panel.bodyFont
                    font.pixelSize: Skin.style.size.secondary
                    color: panel.secondaryColor
                }
            }
            OverviewLabel {
                objectName: "overviewScanPanel.promise"
                text: Texts.t("扫描不会删除文件")
                symbol: "checkmark.shield"
                color: panel.secondaryColor
                family: panel.bodyFont
                pixelSize: Skin.style.size.secondary
            }
        }
    }
}
