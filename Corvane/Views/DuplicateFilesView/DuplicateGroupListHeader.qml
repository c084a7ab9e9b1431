import QtQuick
import QtQuick.Layouts
import Corvane

// The heading of the group list; with no ordinary group left, the notice that sends the user
// to the protected section.
Column {
    id: header

    property string fontFamily: Fonts.sans
    property bool hasGroups: true

    spacing: 12

    RowLayout {
        width: parent.width
        spacing: 8
        Text {
            Layout.alignment: Qt.AlignBaseline
            text: Texts.t("重复组")
            font.family: header.fontFamily
            font.pixelSize: Skin.style.size.cardTitle
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Text {
            Layout.alignment: Qt.AlignBaseline
            text: Texts.t("保留文件不参与清理选择")
            font.family: header.fontFamily
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
        }
    }

    SkinCard {
        objectName: "duplicateFilesView.noGroups"
        visible: !header.hasGroups
        width: parent.width
        cornerRadius: 10
        frostedTone: "cool"
        // The content's ids make it immediate, not deferred; nothing needs the deferral.
        // qmllint disable deferred-property-id
        contentItem: Item {
            // qmllint enable deferred-property-id
            implicitHeight: notice.implicitHeight + 32
            DuplicateNote {
                id: notice
                x: 16
                y: 16
                text: Texts.t("普通重复副本已处理，受保护文件请在下方单独审阅。")
                pixelSize: Skin.style.size.running
                fontFamily: header.fontFamily
            }
        }
    }
}
