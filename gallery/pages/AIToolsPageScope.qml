import QtQuick

// The AI-tools page with its scope sheet open.
AIToolsPageFixture {
    aiState: "notices"
    showsScope: true
}
