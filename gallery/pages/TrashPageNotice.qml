import QtQuick

// The Trash page: the "notice" state.
TrashPageFixture {
    trashState: "notice"
}
