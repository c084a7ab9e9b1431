import QtQuick
import Corvane

// One page of the sidebar: index code (console skins), symbol and title, and a count badge.
// The list's highlight marks the selected row (under cyberpunk and eva in the skin's own look,
// with the row's colours changed here).
Item {
    id: row

    required property string section
    required property string title
    required property string symbol
    required property string code
    // -1: no badge.
    required property int badge
    // The sidebar's selection (raw value, empty for none).
    required property string selection

    signal activated()

    readonly property int design: Skin.style.sidebarDesign
    readonly property bool classic: design === SkinStyle.PlainSidebar
    readonly property bool cyberpunk: design === SkinStyle.NeonSidebar
    readonly property bool eva: design === SkinStyle.SyncTerminalSidebar
    readonly property bool isSelected: selection.length > 0 && selection === section
    readonly property bool isCyberpunkSelected: cyberpunk && isSelected
    readonly property bool isEvaSelected: eva && isSelected
    readonly property real sidePadding: cyberpunk || eva ? 5 : 0
    readonly property color labelColor: isCyberpunkSelected ? "black"
                                       : isEvaSelected ? OverviewPalette.evaOrange
                                       : cyberpunk || eva ? SkinKit.fade(Skin.palette.fixed.white, 0.85)
                                       : Skin.palette.label
    readonly property color codeColor: isCyberpunkSelected ? SkinKit.fade(Skin.palette.fixed.black, 0.75)
                                      : eva ? OverviewPalette.evaGreen
                                      : SkinKit.fade(cyberpunk ? OverviewPalette.cyberpunkPink : Skin.palette.accent, 0.65)

    objectName: "sidebar.row." + section
    implicitHeight: Math.max(24, content.implicitHeight + 2)
    implicitWidth: content.implicitWidth + 2 * sidePadding

    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.selected: isSelected

    // Code, symbol, title and badge, 8 apart and each centred on the line, at whole pixels; the
    // title takes the width the others leave (at least 4) and elides.
    Item {
        id: content

        // All but the title's, with the gaps.
        readonly property real fixedWidth: (codeTag.active ? codeTag.implicitWidth + 8 : 0) + 16 + 8
                                           + (badgeTag.active ? 8 + badgeTag.implicitWidth : 0)

        x: row.sidePadding
        width: row.width - 2 * row.sidePadding
        height: implicitHeight
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: fixedWidth + titleText.implicitWidth
        implicitHeight: Math.max(codeTag.active ? codeTag.implicitHeight : 0, symbolIcon.implicitHeight,
                                 titleText.implicitHeight, badgeTag.active ? badgeTag.implicitHeight : 0)

        // Qt 6.4's Loader refuses bound components, so this stays unbound and the lint cannot
        // follow the ids it reads.
        // qmllint disable unqualified
        Loader {
            id: codeTag
            objectName: "sidebar.code." + row.section
            active: !row.classic
            visible: active
            y: Math.round((content.height - height) / 2)
            sourceComponent: Text {
                text: "[" + row.code + "]"
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                font.bold: true
                color: row.codeColor
            }
        }
        // qmllint enable unqualified
        SkinSymbol {
            id: symbolIcon
            objectName: "sidebar.symbol." + row.section
            x: codeTag.active ? Math.round(codeTag.implicitWidth + 8) : 0
            y: Math.round((content.height - height) / 2)
            width: 16
            name: row.symbol
            size: Skin.style.size.emphasis
            color: row.labelColor
        }
        Text {
            id: titleText
            objectName: "sidebar.title." + row.section
            x: symbolIcon.x + 24
            y: Math.round((content.height - height) / 2)
            width: Math.max(4, content.width - content.fixedWidth)
            text: row.title
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.emphasis
            font.weight: Font.Medium
            color: row.labelColor
            elide: Text.ElideRight
        }
        // Built only while there is a count.
        // Qt 6.4's Loader refuses bound components, so this stays unbound and the lint cannot
        // follow the ids it reads.
        // qmllint disable unqualified
        Loader {
            id: badgeTag
            objectName: "sidebar.badge." + row.section
            active: row.badge >= 0
            visible: active
            x: Math.round(titleText.x + titleText.width + 8)
            y: Math.round((content.height - height) / 2)
            sourceComponent: Rectangle {
                implicitWidth: badgeText.implicitWidth + 12
                implicitHeight: badgeText.implicitHeight + 2
                radius: height / 2
                color: SkinKit.fade(Skin.palette.label, 0.1)

                Text {
                    id: badgeText
                    objectName: "sidebar.badgeText." + row.section
                    anchors.centerIn: parent
                    text: Texts.f("%lld", [row.badge])
                    // The interface face's digits are all of one width.
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.text.caption2.size
                    font.weight: Skin.style.text.caption2.weight
                    color: Skin.palette.secondaryLabel
                }
            }
        }
        // qmllint enable unqualified
    }

    TapHandler {
        onTapped: row.activated()
    }
}
