import QtQuick

// The Spotlight page: the "awaitingApproval" state.
SpotlightPageFixture {
    spotlightState: "awaitingApproval"
}
