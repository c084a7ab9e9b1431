import QtQuick
import Corvane

// Section 03 of the overview: how full the volume of the home folder is, as sampled at the
// start and end of the last scan.
Column {
    id: panel

    property OverviewPresenter presenter
    property OverviewTheme theme
    property string bodyFont: Fonts.sans

    readonly property bool sectionMarks: theme !== null && theme.style.sectionMarks
    readonly property bool readable: presenter ? presenter.diskReadable : false
    readonly property color secondaryColor: theme ? theme.secondaryText : "gray"

    objectName: "overviewStartupDiskPanel"
    spacing: 12

    OverviewFitRow {
        width: panel.width
        minimumGap: 12
        stackSpacing: 8

        Row {
            spacing: 7
            // The section mark, built only under the skins that have them. Qt 6.4's Loader
            // refuses bound components, so this stays unbound and the lint cannot follow the ids.
            // qmllint disable unqualified
            Loader {
                active: panel.sectionMarks
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Text {
                    text: "03 /"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    color: panel.theme ? panel.theme.style.markColor : "transparent"
                    Accessible.ignored: true
                }
            }
            // qmllint enable unqualified
            OverviewLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                text: Texts.t("启动磁盘")
                symbol: "internaldrive"
                color: panel.theme ? panel.theme.primaryText : "black"
                family: panel.bodyFont
                pixelSize: Skin.style.size.emphasis
                weight: Font.Medium
            }
        }
        Text {
            objectName: "overviewStartupDiskPanel.capacity"
            text: panel.presenter ? panel.presenter.diskCapacityText : ""
            textFormat: Text.PlainText
            font.family: panel.bodyFont
            font.pixelSize: Skin.style.size.running
            color: panel.secondaryColor
        }
    }

    Item {
        objectName: "overviewStartupDiskPanel.bar"
        visible: panel.readable
        width: panel.width
        height: 8
        Accessible.role: Accessible.ProgressBar
        Accessible.name: panel.presenter ? panel.presenter.diskUsedText : ""

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: SkinKit.fade(panel.secondaryColor, 0.12)
        }
        Rectangle {
            objectName: "overviewStartupDiskPanel.fill"
            width: parent.width * (panel.presenter ? panel.presenter.diskUsedFraction : 0)
            height: parent.height
            radius: height / 2
            color: SkinKit.fade(panel.theme ? panel.theme.accent : "gray", 0.8)
        }
    }

    OverviewFitRow {
        visible: panel.readable
        width: panel.width
        minimumGap: 8
        stackSpacing: 5

        Text {
            objectName: "overviewStartupDiskPanel.used"
            text: panel.presenter ? panel.presenter.diskUsedText : ""
            textFormat: Text.PlainText
            font.family: panel.bodyFont
            font.pixelSize: Skin.style.size.secondary
            color: panel.secondaryColor
        }
        Text {
            text: Texts.t("磁盘空间与扫描结果独立统计")
            textFormat: Text.PlainText
            font.family: panel.bodyFont
            font.pixelSize: Skin.style.size.secondary
            color: panel.secondaryColor
        }
    }
}
