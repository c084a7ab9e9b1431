import QtQuick

// The extensions page: the "empty" state.
ExtensionsPageFixture {
    extensionsState: "empty"
}
