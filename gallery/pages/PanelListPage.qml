import QtQuick

// The panel's list layout over fixture readings.
PanelStyleSample {
    style: "list"
}
