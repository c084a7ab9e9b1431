import QtQuick

// The Spotlight page: the "noLocateTool" state.
SpotlightPageFixture {
    spotlightState: "noLocateTool"
}
