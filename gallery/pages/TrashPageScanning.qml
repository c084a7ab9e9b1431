import QtQuick

// The Trash page: the "scanning" state.
TrashPageFixture {
    trashState: "scanning"
}
