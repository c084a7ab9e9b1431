import QtQuick

// The updates page: the "checking" state.
UpdatesPageFixture {
    updatesState: "checking"
}
