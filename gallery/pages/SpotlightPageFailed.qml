import QtQuick

// The Spotlight page: the "failed" state.
SpotlightPageFixture {
    spotlightState: "failed"
}
