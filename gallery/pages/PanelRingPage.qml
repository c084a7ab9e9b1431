import QtQuick

// The panel's ring layout over fixture readings.
PanelStyleSample {
    style: "ring"
}
