import QtQuick

// The AI-tools page filtered to a tool without units (DeepSeek Harness runs).
AIToolsPageFixture {
    aiState: "notices"
    filter: "dsh"
}
