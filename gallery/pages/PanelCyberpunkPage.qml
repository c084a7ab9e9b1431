import QtQuick
import Corvane

// The cyberpunk skin's own panel over fixture readings.
PanelSkinnedPage {
    design: SkinStyle.NeonPanel
}
