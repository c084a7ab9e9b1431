import QtQuick

// The extensions page: the "failed" state.
ExtensionsPageFixture {
    extensionsState: "failed"
}
