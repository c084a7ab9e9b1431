pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// One found trace: its tick box, kind, title, risk and size, what it holds and costs, its
// first three files, and why it cannot be cleaned (its application runs, or its files lie in
// protected places and are shown for review only). A tap anywhere ticks it (nothing then).
SkinCard {
    id: card

    // One row of the presenter's groups, by role.
    required property string traceID
    required property string title
    required property string tag
    required property string detail
    required property string consequence
    required property string risk
    required property bool isDanger
    required property bool isAppRunning
    required property bool selected
    required property string summary
    required property var fileNames
    required property var fileSizes
    required property string moreFiles
    required property string runningNotice
    required property bool reviewOnly
    required property string reviewNotice
    // Neither its application runs nor do its files lie in protected places only.
    readonly property bool tickable: !isAppRunning && !reviewOnly

    signal toggled()

    objectName: "privacyView.group." + traceID
    cornerRadius: 12
    opacity: tickable ? 1 : 0.75
    Accessible.role: Accessible.CheckBox
    Accessible.checked: selected
    Accessible.name: title

    MouseArea {
        anchors.fill: parent
        z: 2
        enabled: card.tickable
        cursorShape: Qt.PointingHandCursor
        onClicked: card.toggled()
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 10

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Layout.topMargin: 14
            Layout.leftMargin: 14
            Layout.rightMargin: 14

            Item {
                objectName: "privacyView.tick." + card.traceID
                implicitWidth: Skin.style.console ? tickText.implicitWidth : Skin.style.text.body.size
                implicitHeight: Skin.style.console ? tickText.implicitHeight : Skin.style.text.body.size
                opacity: card.tickable ? 1 : 0.5
                SkinSymbol {
                    anchors.centerIn: parent
                    visible: !Skin.style.console
                    name: card.selected ? "checkmark.square.fill" : "square"
                    // No size of its own: the body text's.
                    width: Skin.style.text.body.size
                    height: Skin.style.text.body.size
                    size: Skin.style.text.body.size
                    color: card.selected ? Skin.palette.accent : Skin.palette.secondaryLabel
                }
                Text {
                    id: tickText
                    anchors.centerIn: parent
                    visible: Skin.style.console
                    text: card.selected ? "[x]" : "[ ]"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.emphasis
                    font.bold: true
                    color: card.selected && card.tickable ? Skin.palette.accent : Skin.palette.secondaryLabel
                }
            }
            Text {
                visible: Skin.style.console
                text: card.tag
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.bold: true
                color: SkinKit.fade(Skin.palette.accent, 0.7)
            }
            Text {
                text: card.title
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            RiskBadge {
                risk: card.risk
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                objectName: "privacyView.summary." + card.traceID
                text: card.summary
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.figure
                font.pixelSize: Skin.style.size.section
                color: Skin.palette.secondaryLabel
            }
        }
        Text {
            text: card.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
        }
        Text {
            objectName: "privacyView.consequence." + card.traceID
            text: card.consequence
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.secondary
            color: card.isDanger ? SkinKit.fade(Skin.palette.red, 0.85) : Skin.palette.secondaryLabel
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: card.tickable ? 14 : 0
            Repeater {
                model: card.fileNames.length
                delegate: RowLayout {
                    id: fileRow
                    required property int index
                    spacing: 6
                    Layout.fillWidth: true
                    Text {
                        text: card.fileNames[fileRow.index]
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                        Layout.fillWidth: true
                    }
                    Text {
                        text: card.fileSizes[fileRow.index]
                        textFormat: Text.PlainText
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                    }
                }
            }
            Text {
                objectName: "privacyView.more." + card.traceID
                visible: card.moreFiles.length > 0
                text: card.moreFiles
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }
        RowLayout {
            objectName: "privacyView.reviewOnly." + card.traceID
            visible: card.reviewOnly && !card.isAppRunning
            spacing: 6
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 14
            SkinSymbol {
                name: "lock.fill"
                width: 12
                height: 12
                size: 12
                color: Skin.palette.secondaryLabel
            }
            Text {
                text: card.reviewNotice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
        }
        RowLayout {
            objectName: "privacyView.running." + card.traceID
            visible: card.isAppRunning
            spacing: 6
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 14
            SkinSymbol {
                name: "exclamationmark.triangle.fill"
                width: 12
                height: 12
                size: 12
                color: Skin.palette.orange
            }
            Text {
                text: card.runningNotice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.orange
                Layout.fillWidth: true
            }
        }
    }
}
