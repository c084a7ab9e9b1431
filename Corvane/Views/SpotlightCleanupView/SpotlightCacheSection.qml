pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The user's Spotlight cache folders: read or refresh, the choice, the list, the chosen size
// and the clean (which asks first), and the outcome of the last clean.
Item {
    id: section

    property SpotlightPagePresenter presenter
    property color accent
    property SpotlightDress dress

    objectName: "spotlightView.cacheSection"
    implicitHeight: body.implicitHeight

    // A clean asked for by 清理选中缓存 takes its rows and disables the button: once it has
    // run, the keys go to the first cache left, else to the read button.
    property bool cleanAsked: false
    // The clean's result and skip reasons, for the page to show.
    readonly property alias messages: messages
    KeyboardFocus {
        id: keys
    }
    Connections {
        target: section.presenter
        function onChanged() {
            // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
            // qmllint disable type
            Qt.callLater(section.keepKeyboardFocus)
            // qmllint enable type
        }
    }
    function keepKeyboardFocus() {
        // While the clean (or a read) runs, the read button is off: wait for its end.
        if (!section.cleanAsked || !section.visible || !readButton.enabled)
            return
        const focused = section.Window.activeFocusItem
        if (focused === cleanButton && cleanButton.enabled) {
            section.cleanAsked = false
            return
        }
        if (focused !== cleanButton && !keys.isStranded(focused))
            return
        section.cleanAsked = false
        const first = cacheRows.count > 0 ? cacheRows.itemAt(0) : null
        if (first && first.visible)
            first.forceActiveFocus(Qt.TabFocusReason)
        else if (readButton.enabled)
            readButton.forceActiveFocus(Qt.TabFocusReason)
    }

    // The outline is centred on the section's edge, so the surface stands a pixel outside it.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: SkinSurface.ContinuousRect
        radius: 13
        fills: [section.dress.sectionFill(Skin.palette)]
        stroke: SkinKit.fade(Skin.palette.label, 0.07)
        strokeWidth: 1
    }

    ColumnLayout {
        id: body
        width: section.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            spacing: 12
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Text {
                    text: Texts.t("用户缓存")
                    font.family: section.dress.pageFamily
                    font.pixelSize: Skin.style.display.figureSmall
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Text {
                    text: Texts.t("只移入废纸篓，可恢复")
                    font.family: section.dress.pageFamily
                    font.pixelSize: Skin.style.size.running
                    color: section.dress.secondaryText(Skin.palette)
                }
                Text {
                    objectName: "spotlightView.rebuildNote"
                    text: Texts.t("桌面搜索的缓存（GNOME 的 Tracker 3、KDE 的 Baloo）由它们的索引程序 tracker-miner-fs-3 与 baloo_file 在下次运行时重建；索引程序运行时不清理。")
                    font.family: section.dress.pageFamily
                    font.pixelSize: Skin.style.size.secondary
                    color: section.dress.secondaryText(Skin.palette)
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            SkinButton {
                id: readButton
                Layout.alignment: Qt.AlignTop
                tint: section.accent
                objectName: "spotlightView.readCaches"
                text: section.presenter.readButtonTitle
                enabled: section.presenter.readEnabled
                onClicked: section.presenter.scanCaches()
            }
            SkinSpinner {
                Layout.alignment: Qt.AlignTop
                visible: section.presenter.isScanning
                running: visible
                implicitWidth: 18
                implicitHeight: 18
            }
            Text {
                objectName: "spotlightView.found"
                Layout.alignment: Qt.AlignTop
                visible: !section.presenter.isScanning && text.length > 0
                text: section.presenter.foundText
                font.family: section.dress.pageFamily
                font.pixelSize: section.dress.countSize
                color: section.dress.secondaryText(Skin.palette)
            }
        }

        RowLayout {
            visible: section.presenter.hasEntries
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 10
            MouseArea {
                id: selectAll
                objectName: "spotlightView.selectAll"
                implicitWidth: selectAllText.implicitWidth
                implicitHeight: selectAllText.implicitHeight
                cursorShape: Qt.PointingHandCursor
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: selectAllText.text
                Accessible.onPressAction: section.presenter.toggleSelectAll()
                Keys.onSpacePressed: section.presenter.toggleSelectAll()
                Keys.onReturnPressed: section.presenter.toggleSelectAll()
                Keys.onEnterPressed: section.presenter.toggleSelectAll()
                onClicked: section.presenter.toggleSelectAll()
                SkinFocusRing {
                    control: selectAll
                }
                Text {
                    id: selectAllText
                    text: section.presenter.selectAllTitle
                    font.family: section.dress.pageFamily
                    font.pixelSize: Skin.style.size.running
                    font.weight: Font.DemiBold
                    color: section.accent
                }
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "spotlightView.selection"
                text: section.presenter.selectionText
                font.family: section.dress.pageFamily
                font.pixelSize: section.dress.countSize
                color: section.dress.secondaryText(Skin.palette)
            }
        }

        GridLayout {
            visible: section.presenter.hasEntries
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 16
            columns: Math.max(1, Math.floor((section.width - 36 + 12) / (285 + 12)))
            columnSpacing: 12
            rowSpacing: 8
            Repeater {
                id: cacheRows
                model: section.presenter.rows
                delegate: SpotlightCacheRow {
                    required property string entryID
                    required property string title
                    required property string detail
                    required property string sizeText
                    required property bool selected
                    required property bool isExtension
                    Layout.fillWidth: true
                    rowID: entryID
                    rowTitle: title
                    rowDetail: detail
                    rowSize: sizeText
                    isSelected: selected
                    extension: isExtension
                    accent: section.accent
                    dress: section.dress
                    onToggled: section.presenter.toggle(entryID)
                }
            }
        }

        Rectangle {
            visible: section.presenter.hasEntries
            Layout.fillWidth: true
            implicitHeight: 1
            color: Skin.palette.separator
        }

        Item {
            visible: section.presenter.hasEntries
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 32
            Rectangle {
                anchors.fill: parent
                color: SkinKit.fade(Skin.palette.label, 0.025)
            }
            GridLayout {
                id: footer
                x: 16
                y: 16
                width: parent.width - 32
                // Side by side when the summary, the spacing, the least space and the button fit.
                readonly property bool fits: width >= summary.implicitWidth + 18 + 16 + 18 + cleanButton.implicitWidth
                columns: fits ? 3 : 1
                columnSpacing: 18
                rowSpacing: 12
                ColumnLayout {
                    id: summary
                    spacing: 2
                    Text {
                        text: Texts.t("已选缓存")
                        font.family: section.dress.pageFamily
                        font.pixelSize: section.dress.countSize
                        color: section.dress.secondaryText(Skin.palette)
                    }
                    Text {
                        objectName: "spotlightView.selectedSize"
                        text: section.presenter.selectedSizeText
                        font.family: Fonts.rounded
                        font.pixelSize: Skin.style.size.pageFigure
                        font.weight: Font.DemiBold
                        color: Skin.palette.label
                    }
                }
                Item { visible: footer.fits; Layout.fillWidth: true; Layout.minimumWidth: 16 }
                SkinButton {
                    id: cleanButton
                    objectName: "spotlightView.clean"
                    tint: section.accent
                    Layout.fillWidth: !footer.fits
                    primary: true
                    // The title's own size and weight and its room inside the skin's padding.
                    font.family: section.dress.pageFamily
                    font.pixelSize: section.dress.rowTitleSize
                    font.weight: Font.DemiBold
                    leftPadding: (classicLook ? 12 : 14) + 8
                    topPadding: (classicLook ? 4 : 7) + 3
                    text: section.presenter.cleanTitle
                    enabled: section.presenter.cleanEnabled
                    onClicked: {
                        section.cleanAsked = true
                        section.presenter.requestClean()
                    }
                }
            }
        }

        ColumnLayout {
            visible: !section.presenter.hasEntries
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 22
            Layout.bottomMargin: 22
            spacing: 8
            SkinSymbol {
                visible: section.presenter.showsEmptyCheck
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: size
                implicitHeight: size
                size: 23
                name: "checkmark.circle"
                color: Skin.palette.green
            }
            Text {
                objectName: "spotlightView.emptyText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: section.presenter.emptyText
                font.family: section.dress.pageFamily
                font.pixelSize: Skin.style.size.emphasis
                color: section.dress.secondaryText(Skin.palette)
            }
        }

        ColumnLayout {
            id: messages
            objectName: "spotlightView.messages"
            visible: section.presenter.lastMessage.length > 0 || section.presenter.errorMessage.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 16
            spacing: 6
            Text {
                objectName: "spotlightView.lastMessage"
                visible: text.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: section.presenter.lastMessage
                font.family: section.dress.pageFamily
                font.pixelSize: Skin.style.size.running
                color: section.dress.secondaryText(Skin.palette)
            }
            Text {
                objectName: "spotlightView.errorMessage"
                visible: text.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: section.presenter.errorMessage
                font.family: section.dress.pageFamily
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.red
            }
        }
    }
}
