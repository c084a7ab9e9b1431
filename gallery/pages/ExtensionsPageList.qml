import QtQuick

// The extensions page: the "list" state, one extension with its details open.
ExtensionsPageFixture {
    extensionsState: "list"
    expanded: ["io.pixelforge.preview"]
}
