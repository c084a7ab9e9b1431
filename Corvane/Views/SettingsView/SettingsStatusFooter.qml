import QtQuick
import QtQuick.Layouts
import Corvane

// The console skins' closing line: the version, "CONFIG: OK" and the module count.
Rectangle {
    id: footer

    property string version: "1.0"

    objectName: "settings.footer"
    implicitHeight: row.implicitHeight + 14
    color: SkinKit.fade(Skin.palette.panelBackground, 0.8)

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

        StripText { text: "SYS.PREF"; color: Skin.palette.accent }
        StripText {
            objectName: "settings.footer.version"
            text: "// " + footer.version
            textFormat: Text.PlainText
            color: Skin.palette.secondaryLabel
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        StripText { text: "CONFIG: OK"; color: SkinKit.fade(Skin.palette.green, 0.8) }
        StripText { text: "07 MODULES"; color: Skin.palette.secondaryLabel }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 0.8
        color: SkinKit.fade(Skin.palette.accent, 0.25)
    }
}
