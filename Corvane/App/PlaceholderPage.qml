import QtQuick
import Corvane

// Stands in for a page that is not built yet: the section's symbol and title.
Item {
    id: placeholder

    // Raw value of the section.
    required property string section

    objectName: "placeholderPage"

    ThemedPageBackground {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        spacing: 12

        SkinSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: SkinKit.sectionSymbol(placeholder.section)
            size: 40
            color: Skin.palette.accent
        }
        Text {
            objectName: "placeholderPage.title"
            anchors.horizontalCenter: parent.horizontalCenter
            text: SkinKit.sectionTitle(placeholder.section)
            font.family: Skin.style.fonts.label
            font.pixelSize: Skin.style.size.title
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Texts.t("此页面尚未完成。")
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.body
            color: Skin.palette.secondaryLabel
        }
    }
}
