import QtQuick
import QtQuick.Templates as T
import Corvane

// One category of the overview's summary: icon, title, item count and risk word, size and
// share bar; a click opens the rule titles behind it and a link to its results.
Item {
    id: row

    required property int index
    required property string category
    required property string title
    required property string symbol
    required property string bytesText
    required property string summary
    required property real share
    required property string ruleTitles
    required property bool isFirst
    required property bool expanded

    property OverviewTheme theme
    property var dress: ({})
    property string bodyFont: Fonts.sans

    signal toggleRequested(string category)
    signal openResultsRequested(string category)

    readonly property bool sectionMarks: theme !== null && theme.style.sectionMarks
    readonly property bool neon: theme !== null && theme.style.overviewDesign === SkinStyle.NeonOverview
    readonly property color accent: theme ? theme.accent : "black"
    readonly property color secondaryColor: theme ? theme.secondaryText : "gray"
    readonly property color iconColor: sectionMarks ? theme.style.markColor : accent
    readonly property color tileTint: neon ? OverviewPalette.cyberpunkPink : accent

    objectName: "overviewCategoryRow." + category
    implicitHeight: divider.height + toggle.implicitHeight + detail.height

    Rectangle {
        id: divider
        width: parent.width
        height: row.isFirst ? 0 : 1
        visible: !row.isFirst
        color: row.theme ? row.theme.line : "transparent"
    }

    T.AbstractButton {
        id: toggle
        objectName: "overviewCategoryRow.toggle"
        y: divider.height
        width: row.width
        focusPolicy: Qt.StrongFocus
        leftPadding: 18
        rightPadding: 18
        topPadding: 15
        bottomPadding: 15
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        onClicked: row.toggleRequested(row.category)
        Keys.onReturnPressed: row.toggleRequested(row.category)

        Accessible.name: row.title
        Accessible.description: row.expanded ? Texts.t("已展开") : Texts.t("已折叠")

        background: Rectangle {
            color: toggle.visualFocus ? SkinKit.fade(row.accent, 0.08) : "transparent"
        }

        // Its parts are named, so the button builds its content at once; nothing replaces it.
        contentItem: Item { // qmllint disable deferred-property-id
            implicitHeight: Math.max(32, textBlock.implicitHeight, sizeBlock.implicitHeight)

            Item {
                id: tile
                width: 32
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: row.dress.tileRadius !== undefined ? row.dress.tileRadius : 7.5
                    color: SkinKit.fade(row.tileTint, 0.09)
                }
                SkinSymbol {
                    anchors.centerIn: parent
                    name: row.symbol
                    size: Skin.style.size.cardTitle
                    width: size
                    height: size
                    color: row.iconColor
                }
            }

            Column {
                id: textBlock
                x: tile.width + 12
                width: Math.max(0, sizeBlock.x - x - 8)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "overviewCategoryRow.title"
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: row.bodyFont
                    font.pixelSize: Skin.style.size.emphasis
                    font.weight: Font.Medium
                    color: row.theme ? row.theme.primaryText : "black"
                }
                Text {
                    objectName: "overviewCategoryRow.summary"
                    width: parent.width
                    text: row.summary
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: row.bodyFont
                    font.pixelSize: Skin.style.size.secondary
                    color: row.secondaryColor
                }
            }

            Column {
                id: sizeBlock
                x: chevron.x - 12 - width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    objectName: "overviewCategoryRow.bytes"
                    anchors.right: parent.right
                    text: row.bytesText
                    textFormat: Text.PlainText
                    font.family: row.bodyFont
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.Medium
                    color: row.theme ? row.theme.primaryText : "black"
                }
                Item {
                    objectName: "overviewCategoryRow.shareBar"
                    anchors.right: parent.right
                    width: 72
                    height: 3
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: SkinKit.fade(row.secondaryColor, 0.12)
                    }
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, row.share))
                        height: parent.height
                        radius: height / 2
                        color: row.theme ? row.theme.categoryTint(row.category) : "gray"
                    }
                }
            }

            SkinSymbol {
                id: chevron
                x: parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                name: row.expanded ? "chevron.down" : "chevron.right"
                size: Skin.style.size.small
                width: size
                height: size
                color: row.neon ? row.theme.signal : row.secondaryColor
            }
        }
        SkinFocusRing {
            control: toggle
        }
    }

    // The open detail: the rule titles and the link to this category's results.
    Item {
        id: detail
        objectName: "overviewCategoryRow.detail"
        y: toggle.y + toggle.height
        width: row.width
        height: row.expanded ? detailColumn.implicitHeight + 16 : 0
        clip: true
        visible: height > 0

        Behavior on height {
            enabled: !Skin.reduceMotion
            NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
        }

        Column {
            id: detailColumn
            x: 62
            width: parent.width - 62 - 18
            spacing: 10

            Text {
                objectName: "overviewCategoryRow.ruleTitles"
                width: parent.width
                text: row.ruleTitles
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: row.bodyFont
                font.pixelSize: Skin.style.size.running
                color: row.secondaryColor
            }

            T.AbstractButton {
                id: link
                objectName: "overviewCategoryRow.link"
                focusPolicy: Qt.StrongFocus
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight
                onClicked: row.openResultsRequested(row.category)
                Keys.onReturnPressed: row.openResultsRequested(row.category)
                Accessible.name: Texts.t("查看清理清单")

                contentItem: OverviewLabel {
                    text: Texts.t("查看清理清单")
                    symbol: "arrow.right"
                    color: row.theme ? row.theme.signal : "blue"
                    family: row.bodyFont
                    pixelSize: Skin.style.size.running
                    opacity: link.down ? 0.6 : 1
                }
                SkinFocusRing {
                    control: link
                }
            }
        }
    }

    // The skin's marker along the leading edge.
    Rectangle {
        visible: row.sectionMarks
        width: row.neon ? 2 : 3
        height: row.height
        color: row.sectionMarks ? SkinKit.fade(row.theme.style.markColor, 0.8) : "transparent"
    }
}
