import QtQuick
import Corvane

// The overview page's dial: how the bytes of the last scan divide among junk categories, or
// how far a running scan is, with a caption, a large figure and an optional item count in
// its middle. The page decides texts and numbers; the gauge only draws them, in the theme's
// skin. The dial uses the smaller side of the gauge's frame.
//
//   OverviewGauge {
//       theme: overviewTheme; totals: [{ category: "cache", bytes: 1200000 }, …]
//       totalBytes: 5000000; subtitle: "可清理"; title: "5 MB"; count: 42
//   }
Item {
    id: gauge

    // Per-category totals in drawing order: each { category: raw value, bytes }.
    property var totals: []
    // The whole the segments are fractions of; below 1 counts as 1.
    property double totalBytes: 0
    property string title
    property string subtitle
    // An item count shown as a third line, or undefined for none.
    property var count: undefined
    // Fraction done of a running scan, or undefined for the category split.
    property var progress: undefined
    property OverviewTheme theme

    readonly property bool hasCount: count !== undefined && count !== null
    readonly property string countText: hasCount ? Texts.f("%lld 项", [count]) : ""
    readonly property bool steam: theme !== null && theme.style.overviewDesign === SkinStyle.BrassOverview
    readonly property color captionColor: steam ? Qt.rgba(0, 0, 0, 0.65)
                                                : theme ? theme.secondaryText : "gray"

    objectName: "overviewGauge"
    implicitWidth: 220
    implicitHeight: 220

    Accessible.role: Accessible.Indicator
    Accessible.name: subtitle + " " + title
    Accessible.description: countText
    Accessible.ignored: false

    OverviewGaugeDial {
        id: dial
        objectName: "overviewGaugeDial"
        Accessible.ignored: true
        anchors.fill: parent
        anchors.margins: -overhang
        overhang: 8
        theme: gauge.theme
        totals: gauge.totals || []
        totalBytes: gauge.totalBytes
        progress: gauge.progress
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, gauge.width - 64)
        spacing: 6

        Text {
            objectName: "gaugeSubtitle"
            Accessible.ignored: true
            width: parent.width
            text: gauge.subtitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.secondary
            color: gauge.captionColor
        }
        Text {
            objectName: "gaugeTitle"
            Accessible.ignored: true
            width: parent.width
            text: gauge.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 23 * 0.7
            elide: Text.ElideRight
            font.family: gauge.theme ? gauge.theme.style.figureFont : Fonts.sans
            font.pixelSize: 23
            font.weight: Font.Medium
            color: gauge.steam ? Qt.rgba(0.22, 0.17, 0.11, 1) : gauge.theme ? gauge.theme.primaryText : "black"
        }
        Text {
            objectName: "gaugeCount"
            Accessible.ignored: true
            visible: gauge.hasCount
            width: parent.width
            text: gauge.countText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11 * 0.85
            elide: Text.ElideRight
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.secondary
            color: gauge.captionColor
        }
    }
}
