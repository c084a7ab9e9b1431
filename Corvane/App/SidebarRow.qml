import QtQuick
import QtQuick.Layouts
import Corvane

// One page of the sidebar: index code (console skins), symbol and title, and a count badge.
// Under cyberpunk and eva the selected row draws its own look; elsewhere the list's
// highlight marks it.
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

    // Own selected looks, reaching 4 beyond the row above and below; built only on the
    // selected row of the skins that have them.
    Loader {
        active: row.isCyberpunkSelected
        x: 0
        y: -4
        width: row.width
        height: row.height + 8
        sourceComponent: SkinSurface {
            inset: 0
            shape: SkinSurface.CyberpunkButton
            fills: [OverviewPalette.cyberpunkPink]
        }
    }
    Loader {
        active: row.isEvaSelected
        x: 0
        y: -4
        width: row.width
        height: row.height + 8
        sourceComponent: Rectangle {
            color: SkinKit.fade(OverviewPalette.evaGreen, 0.12)
            Rectangle {
                width: 3
                height: parent.height
                color: OverviewPalette.evaOrange
            }
        }
    }

    RowLayout {
        id: content
        x: row.sidePadding
        width: row.width - 2 * row.sidePadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        // Qt 6.4's Loader refuses bound components, so this stays unbound and the lint cannot
        // follow the ids it reads.
        // qmllint disable unqualified
        Loader {
            active: !row.classic
            visible: active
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
            name: row.symbol
            size: 14
            color: row.labelColor
            Layout.preferredWidth: 16
        }
        Text {
            text: row.title
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.callout
            font.weight: Font.Medium
            color: row.labelColor
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }
        // Built only while there is a count: its digits would load the monospaced face.
        // Qt 6.4's Loader refuses bound components, so this stays unbound and the lint cannot
        // follow the ids it reads.
        // qmllint disable unqualified
        Loader {
            objectName: "sidebar.badge." + row.section
            active: row.badge >= 0
            visible: active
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
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.footnote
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
