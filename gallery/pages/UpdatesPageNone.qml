import QtQuick

// The updates page: the "none" state.
UpdatesPageFixture {
    updatesState: "none"
}
