import QtQuick

// The Trash page: the "list" state.
TrashPageFixture {
    trashState: "list"
}
