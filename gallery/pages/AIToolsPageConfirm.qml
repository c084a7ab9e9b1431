import QtQuick

// The AI-tools page: the "confirm" state.
AIToolsPageFixture {
    aiState: "confirm"
}
