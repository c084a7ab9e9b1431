import QtQuick

// The AI-tools page: the "results" state.
AIToolsPageFixture {
    aiState: "results"
}
