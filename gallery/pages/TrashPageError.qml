import QtQuick

// The Trash page: the "error" state.
TrashPageFixture {
    trashState: "error"
}
