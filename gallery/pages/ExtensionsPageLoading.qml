import QtQuick

// The extensions page: the "loading" state.
ExtensionsPageFixture {
    extensionsState: "loading"
}
