import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// One row of the extensions list: a purpose group's header (a button that opens or folds the
// group, with its counts), or an extension with its expand button, state and switch, and its
// details when open. Every extension row ends with a divider.
ColumnLayout {
    id: row

    required property ExtensionsPagePresenter presenter
    required property string kind
    required property string purpose
    required property string title
    required property string symbol
    required property string tint
    required property string countText
    required property bool collapsed
    required property string helpText
    required property string extensionId
    required property string hostApp
    required property string version
    required property string path
    required property bool isEnabled
    required property bool expanded
    required property bool pending
    required property string stateText
    required property string extensionDescription

    readonly property bool isGroup: kind === "group"

    objectName: isGroup ? "extensionGroup." + purpose : "extensionRow." + extensionId
    spacing: 0

    T.AbstractButton {
        id: header
        objectName: "extensionGroup.header"
        visible: row.isGroup
        focusPolicy: Qt.TabFocus
        implicitHeight: headerLine.implicitHeight + 22
        Layout.fillWidth: true
        Accessible.role: Accessible.Button
        Accessible.name: row.title
        onClicked: row.presenter.toggleGroup(row.purpose)
        background: Rectangle {
            color: SkinKit.fade(Skin.palette.label, 0.035)
        }
        contentItem: Item {}

        RowLayout {
            id: headerLine
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7

            SkinSymbol {
                name: row.collapsed ? "chevron.right" : "chevron.down"
                size: 10
                color: Skin.palette.secondaryLabel
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
            }
            SkinSymbol {
                name: row.symbol
                size: 12
                color: Skin.palette[row.tint]
                Layout.preferredWidth: 15
                Layout.preferredHeight: 12
            }
            Text {
                text: row.title
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                font.weight: Font.DemiBold
                color: Skin.palette.label
                Layout.fillWidth: true
            }
            Text {
                objectName: "extensionGroup.counts"
                text: row.countText
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }
        SkinToolTip {
            visible: header.hovered
            text: row.helpText
        }
        SkinFocusRing {
            control: header
        }
    }

    Rectangle {
        visible: !row.isGroup
        color: row.expanded ? SkinKit.fade(Skin.palette.accent, 0.025) : "transparent"
        implicitHeight: itemColumn.implicitHeight
        Layout.fillWidth: true

        ColumnLayout {
            id: itemColumn
            width: parent.width
            spacing: 0

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: 13
                Layout.bottomMargin: 13

                T.AbstractButton {
                    id: expand
                    objectName: "extensionRow.expand"
                    focusPolicy: Qt.TabFocus
                    implicitHeight: expandLine.implicitHeight
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Button
                    Accessible.name: row.title
                    onClicked: row.presenter.toggleExpanded(row.extensionId)
                    background: Item {}
                    contentItem: Item {}

                    RowLayout {
                        id: expandLine
                        width: parent.width
                        spacing: 10

                        SkinSurface {
                            implicitWidth: 32
                            implicitHeight: 32
                            shape: SkinSurface.ContinuousRect
                            radius: 8
                            fills: [SkinKit.fade(Skin.palette.accent, 0.06)]
                            SkinSymbol {
                                anchors.centerIn: parent
                                width: size
                                height: size
                                name: "puzzlepiece.extension"
                                size: Skin.style.text.body.size
                                color: Skin.palette.accent
                            }
                        }
                        ColumnLayout {
                            spacing: 5
                            Layout.fillWidth: true
                            Text {
                                text: row.title
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                font.family: Skin.style.fonts.page
                                font.pixelSize: Skin.style.size.emphasis
                                font.weight: Font.Medium
                                color: Skin.palette.label
                                Layout.fillWidth: true
                            }
                            Text {
                                text: row.hostApp
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                font.family: Skin.style.fonts.page
                                font.pixelSize: Skin.style.size.secondary
                                color: Skin.palette.secondaryLabel
                                Layout.fillWidth: true
                            }
                        }
                        SkinSymbol {
                            name: "chevron.right"
                            size: 9
                            rotation: row.expanded ? 90 : 0
                            color: Skin.palette.secondaryLabel
                            Layout.preferredWidth: 9
                            Layout.preferredHeight: 9
                        }
                    }
                    SkinToolTip {
                        visible: expand.hovered
                        text: row.helpText
                    }
                    SkinFocusRing {
                        control: expand
                    }
                }

                RowLayout {
                    spacing: 9
                    SkinSpinner {
                        objectName: "extensionRow.pending"
                        visible: row.pending
                        running: visible
                        implicitWidth: 12
                        implicitHeight: 12
                    }
                    Text {
                        objectName: "extensionRow.state"
                        text: row.stateText
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.secondary
                        color: row.isEnabled ? Skin.palette.accent : Skin.palette.secondaryLabel
                    }
                    SkinSwitch {
                        objectName: "extensionRow.switch"
                        checked: row.isEnabled
                        enabled: row.presenter.switchesEnabled
                        Accessible.name: row.title
                        // The switch shows the listed state; the listing after the request moves it.
                        onToggled: {
                            checked = Qt.binding(() => row.isEnabled)
                            row.presenter.requestSwitch(row.extensionId)
                        }
                    }
                }
            }

            GridLayout {
                objectName: "extensionRow.details"
                visible: row.expanded
                columns: 1
                rowSpacing: 10
                Layout.fillWidth: true
                Layout.leftMargin: 56
                Layout.rightMargin: 14
                Layout.bottomMargin: 16

                ExtensionDetail {
                    label: Texts.t("所属应用")
                    value: row.hostApp
                    fontFamily: Skin.style.fonts.page
                    Layout.fillWidth: true
                }
                ExtensionDetail {
                    label: Texts.t("版本")
                    value: row.version
                    fontFamily: Skin.style.fonts.page
                    Layout.fillWidth: true
                }
                ExtensionDetail {
                    label: Texts.t("扩展标识")
                    value: row.extensionId
                    fontFamily: Fonts.mono
                    Layout.fillWidth: true
                }
                ExtensionDetail {
                    label: Texts.t("扩展位置")
                    value: row.path
                    fontFamily: Fonts.mono
                    Layout.fillWidth: true
                }
                ExtensionDetail {
                    visible: row.extensionDescription.length > 0
                    label: Texts.t("说明")
                    value: row.extensionDescription
                    fontFamily: Skin.style.fonts.page
                    Layout.fillWidth: true
                }
            }
        }
    }

    // Each extension row ends with a divider; a group's header has none of its own.
    SkinDivider {
        visible: !row.isGroup
        Layout.fillWidth: true
    }
}
