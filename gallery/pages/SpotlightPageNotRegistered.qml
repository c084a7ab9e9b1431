import QtQuick

// The Spotlight page: the "notRegistered" state.
SpotlightPageFixture {
    spotlightState: "notRegistered"
}
