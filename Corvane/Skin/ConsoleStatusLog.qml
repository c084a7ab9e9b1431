pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The scan log of the console status bar: finished rules, numbered, then the running one.
ColumnLayout {
    id: log

    required property ConsoleStatusModel model
    readonly property SkinPalette colors: Skin.palette

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: "SCAN.LOG"
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.bold: true
            font.letterSpacing: 0.8
            color: log.colors.accent
        }
        Item { Layout.fillWidth: true }
        Text {
            text: log.model.completedRules.length + " RULES"
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            color: log.colors.secondaryLabel
        }
    }

    // A divider with the accent laid over it.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: log.colors.separator
        Rectangle {
            anchors.fill: parent
            color: SkinKit.fade(log.colors.accent, 0.2)
        }
    }

    ScrollView {
        Layout.fillWidth: true
        Layout.fillHeight: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        clip: true

        Column {
            width: log.width
            spacing: 4
            topPadding: 2
            bottomPadding: 2

            Repeater {
                model: log.model.logLines
                Text {
                    required property string modelData
                    width: parent.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.tag
                    color: log.colors.secondaryLabel
                }
            }
            Text {
                visible: text.length > 0
                width: parent.width
                text: log.model.runningLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                font.bold: true
                color: log.colors.accent
            }
        }
    }
}
