import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The settings window's content: the title block and the seven numbered sections, with the
// telemetry strip and the status footer under the console skins. Every control writes its
// setting at once; the next scan reads them from the settings. The access section's buttons
// ask the window (recheckAccessRequested, reopenGuideRequested).
Item {
    id: page

    required property AppSettings settings
    // The scan whose rules the editor reads; null in pictures of the page alone.
    property ScanController scanController: null
    // Raw value of the last Full Disk Access probe ("granted", "denied", "unknown").
    property string accessState: "granted"
    // Whether a tray hosts the application's icon (the tray-only switch needs one).
    property bool trayAvailable: true
    // Whether the access section's buttons lead anywhere (not in pictures of the page alone).
    property bool accessActions: false
    property string appVersion: Qt.application.version.length > 0 ? Qt.application.version : "1.0"

    readonly property bool console: Skin.style.console
    readonly property alias editor: settingsEditor

    signal recheckAccessRequested()
    signal reopenGuideRequested()

    objectName: "settingsView"
    // The whole content, for pictures; the window and the pages scroll instead.
    implicitHeight: content.implicitHeight + 48
    implicitWidth: 560

    SettingsEditor {
        id: settingsEditor
        settings: page.settings
        scanController: page.scanController
    }

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: Skin.style.hasHazardStripes
    }

    // The form follows the keyboard's focus.
    SkinFocusFollower {
        flickable: scroll.contentItem as Flickable
        container: content
    }

    ScrollView {
        id: scroll
        objectName: "settingsView.scroll"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            id: content
            x: Skin.style.page.formMargin
            y: Skin.style.page.formMargin
            width: Math.min(560, scroll.availableWidth) - 2 * Skin.style.page.formMargin
            spacing: 16

            SettingsTelemetryStrip {
                visible: page.console
                Layout.fillWidth: true
            }
            SettingsTitleBlock {
                Layout.fillWidth: true
            }
            SettingsGeneralSection {
                settings: page.settings
                trayAvailable: page.trayAvailable
                Layout.fillWidth: true
            }
            SettingsMenuBarSection {
                settings: page.settings
                Layout.fillWidth: true
            }
            SettingsAlertSection {
                settings: page.settings
                Layout.fillWidth: true
            }
            SettingsLargeFilesSection {
                settings: page.settings
                editor: settingsEditor
                Layout.fillWidth: true
            }
            SettingsDuplicatesSection {
                settings: page.settings
                editor: settingsEditor
                Layout.fillWidth: true
            }
            SettingsLeftoversSection {
                editor: settingsEditor
                settings: page.settings
                Layout.fillWidth: true
            }
            SettingsAccessSection {
                accessState: page.accessState
                actionsEnabled: page.accessActions
                Layout.fillWidth: true
                onRecheckRequested: page.recheckAccessRequested()
                onReopenGuideRequested: page.reopenGuideRequested()
            }
            SettingsStatusFooter {
                visible: page.console
                version: page.appVersion
                Layout.fillWidth: true
            }
            Item { implicitHeight: 22 }
        }
    }
}
