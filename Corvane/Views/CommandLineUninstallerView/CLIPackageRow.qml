import QtQuick
import QtQuick.Layouts
import Corvane

// One package of the list: manager icon, name, version, badge and the depended-on tag, the
// subtitle, size and install time. A click selects it.
Item {
    id: row

    required property int index
    required property string packageId
    required property string name
    required property string version
    required property string badge
    required property string symbol
    required property string subtitle
    required property string sizeText
    required property string installText
    required property bool selected
    required property bool hasDependents

    readonly property color accent: Skin.palette.accent

    signal chosen()

    objectName: "cliPackageRow." + name
    implicitHeight: Math.max(58, content.implicitHeight + 20) + 1

    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.selected: selected
    Accessible.onPressAction: row.chosen()

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 1
        color: row.selected ? SkinKit.fade(row.accent, 0.1) : "transparent"
    }
    Rectangle {
        visible: row.selected
        width: 3
        height: parent.height - 1
        color: row.accent
    }

    RowLayout {
        id: content
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -0.5
        spacing: 10

        SkinSurface {
            implicitWidth: 34
            implicitHeight: 34
            shape: SkinSurface.ContinuousRect
            radius: 8
            fills: [SkinKit.fade(row.accent, 0.1)]
            stroke: SkinKit.fade(row.accent, 0.16)
            strokeWidth: 0.8
            strokeInside: true

            SkinSymbol {
                anchors.centerIn: parent
                name: row.symbol
                size: Skin.style.size.cardTitle
                color: row.accent
            }
        }

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true

            RowLayout {
                spacing: 6
                Layout.fillWidth: true

                Text {
                    id: nameText
                    text: row.name
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.emphasis
                    font.weight: Font.Medium
                    color: Skin.palette.label
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.ceil(nameMetrics.advanceWidth) + 2
                    Layout.preferredWidth: Math.ceil(nameMetrics.advanceWidth) + 2
                    // The natural width: an elided text's own implicit width can lag behind.
                    TextMetrics {
                        id: nameMetrics
                        font: nameText.font
                        text: nameText.text
                    }
                }
                Text {
                    text: row.version
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    elide: Text.ElideRight
                    Layout.maximumWidth: 90
                }
                CLIPackagePill {
                    text: row.badge
                    tint: row.accent
                    pixelSize: Skin.style.display.badge
                    horizontalPadding: 4
                    radius: 3
                }
                CLIPackagePill {
                    visible: row.hasDependents
                    text: Texts.t("被依赖")
                    tint: Skin.palette.orange
                    mono: false
                    pixelSize: Skin.style.display.pill
                    weight: Font.DemiBold
                    radius: 3
                    fillOpacity: 0.12
                }
            }
            Text {
                text: row.subtitle
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            spacing: 3
            Layout.leftMargin: 8

            Text {
                text: row.sizeText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.label
                Layout.alignment: Qt.AlignRight
            }
            Text {
                text: row.installText
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
                Layout.alignment: Qt.AlignRight
            }
        }
    }

    SkinDivider {
        anchors.bottom: parent.bottom
        width: parent.width
    }

    MouseArea {
        anchors.fill: parent
        onClicked: row.chosen()
    }
}
