import QtQuick

// The extensions page: a search that matches nothing.
ExtensionsPageFixture {
    extensionsState: "list"
    query: "zzz"
}
