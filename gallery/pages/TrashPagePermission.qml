import QtQuick

// The Trash page: the "permission" state.
TrashPageFixture {
    trashState: "permission"
}
