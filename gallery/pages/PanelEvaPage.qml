import QtQuick

// The eva skin's own panel over fixture readings.
PanelSkinnedPage {
    kind: "eva"
}
