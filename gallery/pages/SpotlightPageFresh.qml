import QtQuick

// The Spotlight page: the "fresh" state.
SpotlightPageFixture {
    spotlightState: "fresh"
}
