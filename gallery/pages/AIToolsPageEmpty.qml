import QtQuick

// The AI-tools page: the "empty" state.
AIToolsPageFixture {
    aiState: "empty"
}
