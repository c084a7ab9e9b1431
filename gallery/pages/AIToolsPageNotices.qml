import QtQuick

// The AI-tools page: the "notices" state.
AIToolsPageFixture {
    aiState: "notices"
}
