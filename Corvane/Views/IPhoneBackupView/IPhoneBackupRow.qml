import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// One backup in the list: the device, its badges and details with its share of the total,
// its size; the chosen one outlined in the accent. A click chooses it.
AbstractButton {
    id: row

    required property string backupID
    required property string deviceName
    required property string details
    required property bool isIpad
    required property bool isEncrypted
    required property bool isStale
    required property string sizeText
    required property string shareCaption
    required property real fraction
    required property int colorIndex
    required property bool selected
    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress
    property color accent
    property color panelFill
    readonly property color tint: dress ? dress.deviceColor(colorIndex, accent) : accent

    objectName: "iphoneBackupView.row"
    focusPolicy: Qt.NoFocus
    implicitHeight: body.implicitHeight + 22
    Accessible.name: deviceName
    onClicked: presenter.select(backupID)

    HoverHandler {
        onHoveredChanged: row.presenter.setHovered(row.backupID, hovered)
    }

    // The outline is centred on the row's edge, so the surface stands a pixel outside it.
    background: Item {
        SkinSurface {
            anchors.fill: parent
            anchors.margins: -1
            inset: 1
            shape: SkinSurface.ContinuousRect
            radius: 11
            fills: [row.selected ? SkinKit.fade(row.accent, 0.1) : row.panelFill]
            stroke: row.selected ? row.accent : SkinKit.fade(Skin.palette.label, 0.07)
            strokeWidth: row.selected ? 1.5 : 1
        }
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    contentItem: Item { // qmllint disable deferred-property-id
        RowLayout {
            id: body
            x: 12
            y: 11
            width: row.width - 24
            spacing: 12

            Item {
                implicitWidth: 38
                implicitHeight: 44
                SkinSurface {
                    anchors.fill: parent
                    shape: SkinSurface.ContinuousRect
                    radius: 9
                    fills: [SkinKit.fade(row.accent, 0.1)]
                }
                SkinSymbol {
                    anchors.centerIn: parent
                    width: size
                    height: size
                    size: Skin.style.size.pageFigure
                    name: row.isIpad ? "ipad" : "iphone"
                    color: row.accent
                }
            }

            ColumnLayout {
                spacing: 5
                Layout.fillWidth: true
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: implicitWidth > width
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: row.deviceName
                        textFormat: Text.PlainText
                        font.family: row.dress ? row.dress.pageFamily : Fonts.sans
                        font.pixelSize: Skin.style.size.cardTitle
                        font.weight: Font.DemiBold
                        color: Skin.palette.label
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    IPhoneBackupBadge {
                        visible: !row.isEncrypted
                        text: Texts.t("未加密")
                    }
                    IPhoneBackupBadge {
                        visible: row.isStale
                        text: Texts.f("超过 %lld 天", [30])
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: row.details
                    textFormat: Text.PlainText
                    font.family: row.dress ? row.dress.pageFamily : Fonts.sans
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: 4
                    Rectangle {
                        anchors.fill: parent
                        radius: 2
                        color: SkinKit.fade(Skin.palette.label, 0.08)
                    }
                    Rectangle {
                        width: Math.max(6, parent.width * row.fraction)
                        height: parent.height
                        radius: 2
                        color: row.tint
                    }
                }
            }

            ColumnLayout {
                spacing: 3
                // A spacer of at least 6 stands before the column, with the row's spacing on both sides.
                Layout.leftMargin: 18
                Text {
                    Layout.alignment: Qt.AlignRight
                    text: row.sizeText
                    textFormat: Text.PlainText
                    font.family: row.dress ? row.dress.pageFamily : Fonts.sans
                    font.pixelSize: Skin.style.size.section
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Text {
                    Layout.alignment: Qt.AlignRight
                    text: row.shareCaption
                    textFormat: Text.PlainText
                    font.family: row.dress ? row.dress.pageFamily : Fonts.sans
                    font.pixelSize: Skin.style.size.secondary
                    color: row.isEncrypted ? Skin.palette.green : Skin.palette.secondaryLabel
                }
            }

            SkinSymbol {
                Layout.preferredWidth: 14
                Layout.preferredHeight: size
                size: Skin.style.size.secondary
                name: row.selected ? "checkmark" : "chevron.right"
                color: row.selected ? row.accent : Skin.palette.secondaryLabel
            }
        }
    }
}
