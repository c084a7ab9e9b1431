import QtQuick
import Corvane

// The overview's way into the delete history: a short statement and a button that opens
// the history page. It shows fixed texts only.
Item {
    id: entry

    property OverviewTheme theme
    property string bodyFont: Fonts.sans

    signal openHistoryRequested()

    readonly property bool steam: theme !== null && theme.style.overviewDesign === SkinStyle.BrassOverview
    readonly property real padding: steam ? 16 : 0
    readonly property alias button: historyButton
    // What the texts beside the symbol may take before they wrap.
    readonly property real infoRoom: Math.max(0, width - 2 * padding - 15 - 10)

    objectName: "overviewHistoryEntry"
    implicitHeight: fit.implicitHeight + 2 * padding

    // The one-line width of the button's title, measured apart from the title so that its
    // wrapping does not feed back into it.
    TextMetrics {
        id: titleLine
        font: historyButton.font
        text: historyButton.text
    }

    // The steam plate and texts are built only under steam. Qt 6.4's Loader refuses bound
    // components, so the file stays unbound and the lint cannot follow the ids.
    // qmllint disable unqualified
    Loader {
        active: entry.steam
        anchors.fill: parent
        sourceComponent: Rectangle {
            radius: 5
            color: entry.theme ? entry.theme.panelBackground : "transparent"
            border.width: 1
            border.color: entry.theme ? entry.theme.line : "transparent"
        }
    }
    // qmllint enable unqualified

    OverviewFitRow {
        id: fit
        x: entry.padding
        y: entry.padding
        width: entry.width - 2 * entry.padding
        minimumGap: 8
        stackSpacing: 12

        Row {
            spacing: 10
            SkinSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "clock.arrow.circlepath"
                size: 15
                width: 15
                height: 15
                color: entry.theme ? entry.theme.accent : "black"
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                // Unbound for the Loader, as the plate above.
                // qmllint disable unqualified
                Loader {
                    active: entry.steam
                    visible: active
                    sourceComponent: Text {
                        width: Math.min(implicitWidth, entry.infoRoom)
                        text: SkinKit.localized("RESTORE / FILE HISTORY")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.small
                        color: entry.theme ? entry.theme.secondaryText : "gray"
                    }
                }
                // qmllint enable unqualified
                Text {
                    objectName: "overviewHistoryEntry.title"
                    width: Math.min(implicitWidth, entry.infoRoom)
                    text: Texts.t("删除历史与恢复")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: entry.bodyFont
                    font.pixelSize: Skin.style.size.running
                    font.weight: Font.Medium
                    color: entry.theme ? entry.theme.primaryText : "black"
                }
                // Unbound for the Loader, as the plate above.
                // qmllint disable unqualified
                Loader {
                    active: entry.steam
                    visible: active
                    sourceComponent: Text {
                        width: Math.min(implicitWidth, entry.infoRoom)
                        text: Texts.t("核对清理记录，找回仍可恢复的文件。")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: entry.bodyFont
                        font.pixelSize: Skin.style.size.secondary
                        color: entry.theme ? entry.theme.secondaryText : "gray"
                    }
                }
                // qmllint enable unqualified
            }
        }

        OverviewHistoryButton {
            id: historyButton
            objectName: "overview.open-history"
            theme: entry.theme
            text: Texts.t("查看删除历史")
            font.family: entry.theme ? entry.theme.style.fonts.page : Fonts.sans
            Accessible.name: text
            onClicked: entry.openHistoryRequested()

            contentItem: Row {
                spacing: 8
                SkinSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "clock.arrow.circlepath"
                    size: 12
                    width: 12
                    height: 12
                    color: historyButton.signalColor
                    Accessible.ignored: true
                }
                // Wraps rather than running out of a narrow column.
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(Math.ceil(titleLine.advanceWidth) + 1,
                                    Math.max(0, fit.width - historyButton.leftPadding - historyButton.rightPadding
                                                - 12 - 9 - 2 * 8))
                    text: historyButton.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: historyButton.font
                    color: historyButton.signalColor
                }
                SkinSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    size: 9
                    width: 9
                    height: 9
                    color: historyButton.signalColor
                    Accessible.ignored: true
                }
            }
        }
    }
}
