import QtQuick

// The cyberpunk skin's own panel over fixture readings.
PanelSkinnedPage {
    kind: "cyberpunk"
}
