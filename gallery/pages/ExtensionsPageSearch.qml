import QtQuick

// The extensions page: a search for "forge", its matches open.
ExtensionsPageFixture {
    extensionsState: "list"
    query: "forge"
}
