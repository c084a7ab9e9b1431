import QtQuick

// The updates page: the "found" state.
UpdatesPageFixture {
    updatesState: "found"
}
