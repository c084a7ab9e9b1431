import QtQuick
import QtQuick.Templates as T
import Corvane

// The bottom of the sidebar: the scan status line with the settings button, and the scan
// control (the card under classic, a full-width button elsewhere).
Item {
    id: footer

    required property SidebarModel sidebarModel
    required property AppSettings settings

    signal openSettings()

    readonly property int design: Skin.style.sidebarDesign
    readonly property color dotColor: sidebarModel.status === SidebarModel.Scanning
                                      ? Skin.palette.desktopAccent
                                      : sidebarModel.status === SidebarModel.NeverScanned
                                        ? Skin.palette.secondaryLabel : Skin.palette.green

    implicitHeight: column.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        color: footer.design === SkinStyle.NeonSidebar ? OverviewPalette.cyberpunkPanel
             : footer.design === SkinStyle.SyncTerminalSidebar ? OverviewPalette.evaPanel
             : Skin.palette.ultraThinMaterial
    }

    // The status line over the scan control, 8 apart, at whole pixels.
    Item {
        id: column
        x: 12
        y: 10
        width: footer.width - 24
        height: implicitHeight
        implicitHeight: statusLine.height + 8 + (classicScan.active ? classicScan.height : scanButton.height)

        // The dot, the status taking the width the button leaves (at least 4), the button; each
        // centred on the line.
        Item {
            id: statusLine
            width: column.width
            height: implicitHeight
            implicitHeight: Math.max(6, statusText.implicitHeight, settingsButton.implicitHeight)

            Rectangle {
                objectName: "sidebar.statusDot"
                y: Math.round((statusLine.height - height) / 2)
                width: 6
                height: 6
                radius: 3
                color: footer.dotColor
            }
            Text {
                id: statusText
                objectName: "sidebar.status"
                x: 12
                y: Math.round((statusLine.height - height) / 2)
                width: Math.max(4, statusLine.width - 18 - settingsButton.implicitWidth)
                text: footer.sidebarModel.statusText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.text.caption.size
                font.weight: Skin.style.text.caption.weight
                color: Skin.palette.secondaryLabel
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            T.AbstractButton {
                id: settingsButton
                x: Math.round(statusText.x + statusText.width + 6)
                y: Math.round((statusLine.height - height) / 2)
                implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                        implicitContentWidth + leftPadding + rightPadding)
                implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                         implicitContentHeight + topPadding + bottomPadding)
                objectName: "open-settings"
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                padding: 2
                Accessible.name: Texts.t("打开设置（Ctrl+,）")
                // The tooltip is built on the first hover, from its file, so that its types load
                // only then.
                onHoveredChanged: {
                    if (!settingsTip.item)
                        settingsTip.setSource("../Skin/SkinToolTip.qml",
                                              { parent: settingsButton, text: Texts.t("打开设置（Ctrl+,）") })
                }
                Loader {
                    id: settingsTip
                    onLoaded: item.visible = Qt.binding(() => settingsButton.hovered)
                }
                contentItem: SkinSymbol {
                    name: "gearshape"
                    size: Skin.style.text.body.size
                    color: settingsButton.hovered || settingsButton.visualFocus ? Skin.palette.label : Skin.palette.secondaryLabel
                }
                SkinFocusRing {
                    objectName: "open-settings.focusRing"
                    control: settingsButton
                }
                onClicked: footer.openSettings()
            }
        }

        // Only the current skin's scan control is built. Qt 6.4's Loader refuses bound
        // components, so these stay unbound and the lint cannot follow the ids they read.
        // qmllint disable unqualified
        Loader {
            id: classicScan
            active: footer.design === SkinStyle.PlainSidebar
            visible: active
            y: Math.round(statusLine.height + 8)
            width: column.width
            sourceComponent: ClassicSidebarScanAction {
                title: footer.sidebarModel.scanTitle
                subtitle: footer.sidebarModel.scanSubtitle
                isScanning: footer.sidebarModel.scanning
                progress: footer.sidebarModel.hasProgress ? footer.sidebarModel.progress : null
                enabled: footer.sidebarModel.scanEnabled
                onTriggered: footer.sidebarModel.toggleScan(footer.settings)
            }
        }

        Loader {
            id: scanButton
            active: footer.design !== SkinStyle.PlainSidebar
            visible: active
            y: Math.round(statusLine.height + 8)
            width: column.width
            sourceComponent: SidebarScanButton {
                text: footer.sidebarModel.scanTitle
                primary: !footer.sidebarModel.scanning
                enabled: footer.sidebarModel.scanEnabled
                onClicked: {
                    if (footer.sidebarModel.scanning)
                        footer.sidebarModel.cancelScan()
                    else
                        footer.sidebarModel.startScan(footer.settings)
                }
            }
        }
        // qmllint enable unqualified
    }
}
