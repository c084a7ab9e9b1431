import QtQuick
import Corvane

// The eva skin's own panel over fixture readings.
PanelSkinnedPage {
    design: SkinStyle.SyncTerminalPanel
}
