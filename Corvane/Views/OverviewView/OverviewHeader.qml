import QtQuick
import Corvane

// The overview page's header: the console rail (not under classic), the kicker, the title
// "总览" and the subtitle, dressed for the theme's skin.
Item {
    id: header

    property OverviewTheme theme
    // The skin's record (Skin.style): rail and kicker texts, fonts, designs.
    property var dress: ({})
    property string bodyFont: Fonts.sans

    readonly property int design: theme ? theme.style.overviewDesign : SkinStyle.ThemedOverview
    readonly property bool classic: !(theme && theme.style.console)
    readonly property bool eva: design === SkinStyle.SyncTerminalOverview
    readonly property bool cyberpunk: design === SkinStyle.NeonOverview
    readonly property real bottomPadding: eva ? 12 : 0

    objectName: "overviewHeader"
    implicitHeight: column.implicitHeight + bottomPadding

    component RailText: Text {
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.small
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
    }

    Column {
        id: column
        width: header.width
        spacing: 12

        // The rails are built only under their skins.
        // Qt 6.4's Loader refuses bound components, so these stay unbound and the lint cannot
        // follow the ids they read.
        // qmllint disable unqualified
        Loader {
            active: header.eva
            visible: active
            width: parent.width
            source: "../../Skin/SyncTerminalHeaderRail.qml"
            onLoaded: item.title = Qt.binding(() => header.dress.railText || "")
        }

        // The text rail of the other console skins.
        Loader {
            active: !header.classic && !header.eva
            visible: active
            width: parent.width
            sourceComponent: Item {
                id: textRail
                objectName: "overviewHeader.rail"
                implicitHeight: Math.max(railText.implicitHeight, railTag.implicitHeight) + 14

                readonly property color ink: header.cyberpunk ? OverviewPalette.cyberpunkPink
                                                              : header.theme ? header.theme.accent : "black"

                RailText {
                    id: railText
                    color: textRail.ink
                    text: header.dress.railText || ""
                    width: Math.min(implicitWidth, Math.max(0, textRail.width - railTag.implicitWidth - 8))
                }
                RailText {
                    id: railTag
                    color: textRail.ink
                    anchors.right: parent.right
                    text: SkinKit.localized("CORVANE : OVERVIEW")
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: header.theme ? header.theme.line : "transparent"
                }
                Rectangle {
                    visible: header.cyberpunk
                    width: parent.width
                    height: 3
                    color: OverviewPalette.cyberpunkYellow
                }
            }
        }
        // qmllint enable unqualified

        Column {
            width: parent.width
            spacing: 5

            // Unbound for the Loader, as the rails above: the lint cannot follow the ids.
            // qmllint disable unqualified
            Loader {
                active: !header.classic
                visible: active
                width: parent.width
                sourceComponent: Text {
                    objectName: "overviewHeader.kicker"
                    text: header.dress.kickerText || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.secondary
                    font.letterSpacing: 1
                    color: header.eva ? OverviewPalette.evaRed : header.theme ? header.theme.signal : "black"
                }
            }
            // qmllint enable unqualified

            Item {
                width: parent.width
                implicitHeight: title.implicitHeight

                readonly property real size: header.eva ? Skin.style.display.heroSerifTitle
                                                         : Skin.style.display.figureLarge
                readonly property string family: header.theme ? header.theme.style.fonts.hero : Fonts.rounded

                // Cyberpunk's sharp pink copy of the title, 1.5 pt to the right; unbound for the
                // Loader, as the rails above, so the lint cannot follow the ids.
                // qmllint disable unqualified
                Loader {
                    active: header.cyberpunk
                    x: 1.5
                    sourceComponent: Text {
                        text: title.text
                        textFormat: Text.PlainText
                        font: title.font
                        color: SkinKit.fade(OverviewPalette.cyberpunkPink, 0.75)
                    }
                }
                // qmllint enable unqualified
                Text {
                    id: title
                    objectName: "overviewHeader.title"
                    width: parent.width
                    text: Texts.t("总览")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: parent.family
                    font.pixelSize: parent.size
                    font.weight: header.design === SkinStyle.ResonanceOverview ? Font.Normal : Font.DemiBold
                    font.italic: header.cyberpunk
                    font.letterSpacing: header.eva ? 4 : 0
                    color: !header.theme ? "black"
                          : header.cyberpunk || header.eva ? header.theme.accent : header.theme.primaryText
                }
            }

            Text {
                objectName: "overviewHeader.subtitle"
                width: parent.width
                text: Texts.t("了解扫描结果，选择下一步。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: header.bodyFont
                font.pixelSize: Skin.style.size.emphasis
                color: header.theme ? header.theme.secondaryText : "gray"
            }
        }
    }

    Rectangle {
        visible: header.eva
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        color: OverviewPalette.evaRed
    }
}
