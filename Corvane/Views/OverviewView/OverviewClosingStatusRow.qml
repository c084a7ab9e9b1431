import QtQuick
import Corvane

// The last row of the overview under the console skins: the scan status and the tag
// "LOCAL PROCESSING" under a rule.
Item {
    id: statusRow

    property OverviewTheme theme
    property string statusTitle

    readonly property bool eva: theme !== null && theme.style.overviewDesign === SkinStyle.SyncTerminalOverview
    readonly property color ink: !theme ? "gray"
                                 : theme.style.sectionMarks ? theme.signal : theme.secondaryText

    objectName: "overviewClosingStatusRow"
    implicitHeight: 10 + Math.max(status.implicitHeight, tag.implicitHeight)

    Rectangle {
        width: parent.width
        height: statusRow.eva ? 3 : 1
        color: statusRow.eva ? OverviewPalette.evaRed : statusRow.theme ? statusRow.theme.line : "transparent"
    }

    OverviewLabel {
        id: status
        objectName: "overviewClosingStatusRow.status"
        y: 10
        width: Math.min(implicitWidth, statusRow.width - tag.implicitWidth - 8)
        text: statusRow.statusTitle
        symbol: "terminal"
        color: statusRow.ink
        family: Fonts.mono
        pixelSize: Skin.style.size.small
        maximumLineCount: 1
    }
    Text {
        id: tag
        y: 10
        anchors.right: parent.right
        text: SkinKit.localized("LOCAL PROCESSING")
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.small
        color: statusRow.ink
    }
}
