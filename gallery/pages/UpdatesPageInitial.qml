import QtQuick

// The updates page: the "initial" state.
UpdatesPageFixture {
    updatesState: "initial"
}
