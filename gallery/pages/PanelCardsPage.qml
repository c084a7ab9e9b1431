import QtQuick

// The panel's cards layout over fixture readings.
PanelStyleSample {
    style: "cards"
}
