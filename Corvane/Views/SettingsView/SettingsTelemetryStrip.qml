import QtQuick
import QtQuick.Layouts
import Corvane

// The console skins' strip above the title: "CORVANE // SYS.PREF", the skin's status word
// and a clock that ticks every second while the strip is shown.
Rectangle {
    id: strip

    property date now: new Date()
    // The locale's standard time, seconds included, without the time zone.
    readonly property string timeFormat: Qt.locale().timeFormat(Locale.LongFormat).replace(/\s*t+\s*/g, " ").trim()

    objectName: "settings.telemetry"
    implicitHeight: row.implicitHeight + 14
    color: SkinKit.fade(Skin.palette.panelBackground, 0.92)

    Timer {
        interval: 1000
        repeat: true
        running: strip.visible
        onTriggered: strip.now = new Date()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6

        component StripText: Text {
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
        }

        StripText { text: "CORVANE"; font.bold: true; color: Skin.palette.label }
        StripText { text: "//"; color: SkinKit.fade(Skin.palette.accent, 0.55) }
        StripText { text: "SYS.PREF"; color: Skin.palette.accent }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Rectangle { implicitWidth: 5; implicitHeight: 5; radius: 2.5; color: Skin.palette.green }
        StripText { text: Skin.style.stateWord; color: SkinKit.fade(Skin.palette.green, 0.85) }
        StripText {
            objectName: "settings.telemetry.clock"
            text: Qt.formatTime(strip.now, strip.timeFormat)
            color: Skin.palette.secondaryLabel
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.8
        color: SkinKit.fade(Skin.palette.accent, 0.3)
    }
}
