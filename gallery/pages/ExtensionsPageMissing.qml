import QtQuick

// The extensions page: the "missing" state.
ExtensionsPageFixture {
    extensionsState: "missing"
}
