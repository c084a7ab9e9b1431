import QtQuick

// The panel's compact layout over fixture readings.
PanelStyleSample {
    style: "compact"
}
