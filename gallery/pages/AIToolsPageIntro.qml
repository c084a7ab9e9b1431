import QtQuick

// The AI-tools page: the "intro" state.
AIToolsPageFixture {
    aiState: "intro"
}
