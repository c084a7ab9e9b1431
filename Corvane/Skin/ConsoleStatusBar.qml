pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The telemetry strip of the console skins: page code, host, scan status and clock, with
// a second row of finished rules and a scan log while a scan runs. It only reads the scan
// model, through `scanning`, `progress` and `lastOperation`.
Item {
    id: bar

    // The open page (raw value of a sidebar section; "overview" when nothing is selected).
    property string section: "overview"
    property bool scanning: false
    property var progress: null
    property var lastOperation: null
    // Whether the scan-log popover is open.
    property bool showLog: false

    readonly property alias model: status
    readonly property SkinPalette colors: Skin.palette
    // Read here: `Skin` inside a plain object (the model) would not see the window.
    readonly property string skinName: Skin.skin

    objectName: "consoleStatusBar"
    implicitWidth: 640
    implicitHeight: rows.implicitHeight

    ConsoleStatusModel {
        id: status
        skin: bar.skinName
        section: bar.section
        scanning: bar.scanning
        progress: bar.progress
        lastOperation: bar.lastOperation
        active: bar.visible && bar.Window.window !== null && bar.Window.window.visible
    }

    onScanningChanged: {
        if (!scanning)
            showLog = false
    }

    Rectangle {
        anchors.fill: parent
        color: SkinKit.fade(bar.colors.panelBackground, 0.92)
    }

    Column {
        id: rows
        width: parent.width

        HazardStrip {
            visible: Skin.style.hasHazardStripes
            width: parent.width
            height: 3
            ground: Qt.rgba(1.0, 0.83, 0.0, 1)
            stripe: "black"
            period: 9
            stripeWidth: 3
        }

        RowLayout {
            id: mainRow
            x: 16
            width: parent.width - 32
            height: implicitHeight + 12
            spacing: 6

            component BarText: Text {
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
                color: Skin.palette.label
                Layout.alignment: Qt.AlignVCenter
            }

            BarText { text: status.skinGlyph; color: bar.colors.accent }
            BarText { text: "CORVANE"; font.weight: Font.Bold }
            BarText { text: "//"; color: SkinKit.fade(bar.colors.accent, 0.5) }
            BarText { text: status.moduleCode; color: bar.colors.accent }
            BarText { text: "·"; color: bar.colors.secondaryLabel }
            BarText { text: status.hostLabel; textFormat: Text.PlainText }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            Rectangle {
                width: 5
                height: 5
                radius: 2.5
                color: status.status === ConsoleStatusModel.Scanning ? bar.colors.accent : bar.colors.green
                Layout.alignment: Qt.AlignVCenter
            }
            BarText {
                objectName: "consoleStatusBar.status"
                text: status.statusText
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.maximumWidth: mainRow.width * 0.5
                color: status.status === ConsoleStatusModel.Scanning ? bar.colors.accent
                     : SkinKit.fade(bar.colors.green, status.status === ConsoleStatusModel.Summary ? 0.85 : 0.8)
            }
            BarText { text: status.clockText; color: bar.colors.secondaryLabel }
        }

        RowLayout {
            id: scanRow
            visible: status.scanning
            x: 16
            width: parent.width - 32
            height: visible ? implicitHeight + 5 : 0
            spacing: 12

            component ScanText: Text {
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                font.letterSpacing: 0.4
                color: Skin.palette.secondaryLabel
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.alignment: Qt.AlignTop
            }

            ScanText { text: ">"; color: bar.colors.accent }
            ScanText { visible: status.completedRules.length === 0; text: "RULE ENGINE INIT…" }
            // The last two finished rules, in two fixed items: a Repeater here would rebuild
            // its items in the layout on every progress step, and Qt 6.4's layout can keep a
            // destroyed one while it is hidden, to crash when it shows again.
            ScanText {
                visible: status.recentRules.length > 0
                text: "✓ " + (status.recentRules[0] ?? "")
                Layout.maximumWidth: scanRow.width / 3
            }
            ScanText {
                visible: status.recentRules.length > 1
                text: "✓ " + (status.recentRules[1] ?? "")
                Layout.maximumWidth: scanRow.width / 3
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            AbstractButton {
                id: logButton
                objectName: "consoleStatusBar.logButton"
                visible: status.completedRules.length > 0
                Layout.alignment: Qt.AlignTop
                focusPolicy: Qt.StrongFocus
                contentItem: ScanText {
                    text: "[LOG " + status.completedRules.length + "]"
                    color: bar.colors.accent
                }
                onClicked: bar.showLog = !bar.showLog
                SkinFocusRing {
                    control: logButton
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 0.5
        color: SkinKit.fade(bar.colors.accent, 0.25)
    }

    Popup {
        id: logPopover
        objectName: "consoleStatusBar.log"
        parent: logButton
        y: logButton.height + 4
        x: logButton.width - width
        width: 320 + leftPadding + rightPadding
        height: 220 + topPadding + bottomPadding
        visible: bar.showLog && status.scanning && logButton.visible
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        padding: 12
        // The log takes the keys while it shows, so that Escape closes it, and gives them back
        // to its button unless a click outside has put them elsewhere.
        focus: true
        onClosed: {
            bar.showLog = false
            const now = logButton.Window.activeFocusItem
            const free = now === null || now === logButton.Window.contentItem || logKeys.isStranded(now)
            if (free && logButton.visible)
                logButton.forceActiveFocus(Qt.PopupFocusReason)
        }
        background: Rectangle {
            color: bar.colors.panelBackground
            border.width: 0.5
            border.color: SkinKit.fade(bar.colors.accent, 0.3)
        }
        contentItem: ConsoleStatusLog {
            model: status
        }
        // Held as a property: a child would make the popup build a content item of its own.
        readonly property KeyboardFocus logKeys: KeyboardFocus {}
    }
}
