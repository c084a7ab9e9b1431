import QtQuick

// The Trash page: the "empty" state.
TrashPageFixture {
    trashState: "empty"
}
