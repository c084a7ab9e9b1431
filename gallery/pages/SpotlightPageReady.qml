import QtQuick

// The Spotlight page: the "ready" state.
SpotlightPageFixture {
    spotlightState: "ready"
}
