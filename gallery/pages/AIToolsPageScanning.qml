import QtQuick

// The AI-tools page: the "scanning" state.
AIToolsPageFixture {
    aiState: "scanning"
}
