import QtQuick
import QtQuick.Layouts
import Corvane

// What an uninstall of the chosen app covers: the bundle with its facts, and the checklist
// of its leftovers under the home folder's Library. Side by side from 610 points of content
// width, stacked below that. Without a chosen app, what to do first.
Item {
    id: pane

    required property UninstallerPagePresenter presenter

    objectName: "uninstallerDetailPane"
    implicitHeight: column.implicitHeight

    component Label: RowLayout {
        property alias symbol: icon.name
        property alias text: label.text
        property alias color: label.color
        property int size: Skin.style.size.secondary
        property int weight: Font.Normal
        spacing: 6
        SkinSymbol {
            id: icon
            width: parent.size + 2
            height: parent.size + 2
            size: parent.size + 2
            color: label.color
        }
        Text {
            id: label
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: parent.size
            font.weight: parent.weight
            color: Skin.palette.secondaryLabel
        }
    }

    component Divider: SkinDivider {}

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            Label {
                symbol: "checklist"
                text: Texts.t("卸载范围")
                size: Skin.style.size.emphasis
                weight: Font.DemiBold
                color: Skin.palette.label
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            Label {
                symbol: "checkmark.shield"
                text: Texts.t("由你确认后执行")
            }
        }
        Divider {
            Layout.fillWidth: true
        }

        ColumnLayout {
            objectName: "uninstallerDetailPane.empty"
            visible: !pane.presenter.hasSelection
            spacing: 12
            Layout.margins: 20
            Layout.fillWidth: true
            UninstallerSymbol {
                name: "cursorarrow.click"
            }
            Text {
                text: Texts.t("选择应用查看详情")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.cardTitle
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            Text {
                text: Texts.t("选择应用后，可查看本体大小和关联文件。")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                symbol: "checkmark.shield"
                text: Texts.t("不会删除系统应用")
            }
        }

        Item {
            id: body
            objectName: "uninstallerDetailPane.body"
            readonly property bool wide: pane.presenter.isWide
            readonly property real columnWidth: wide ? (width - 1) / 2 : width
            visible: pane.presenter.hasSelection
            implicitHeight: wide ? Math.max(facts.implicitHeight, leftovers.implicitHeight) + 36
                                 : facts.implicitHeight + leftovers.implicitHeight + 73
            Layout.fillWidth: true

            ColumnLayout {
                id: facts
                objectName: "uninstallerDetailPane.facts"
                x: 18
                y: 18
                width: body.columnWidth - 36
                spacing: 14

                // Anchors and a Row rather than a RowLayout: a badge that gets its title while
                // this column first appears would otherwise keep a stale place over the title.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: Math.max(appTitle.implicitHeight, badges.implicitHeight)
                    Label {
                        id: appTitle
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "macwindow"
                        text: Texts.t("应用本体")
                        size: Skin.style.size.running
                        weight: Font.Medium
                        color: Skin.palette.label
                    }
                    Row {
                        id: badges
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        UninstallerBadge {
                            objectName: "uninstallerDetailPane.kind"
                            visible: !empty
                            title: pane.presenter.appKindBadge
                        }
                        UninstallerBadge {
                            objectName: "uninstallerDetailPane.required"
                            title: Texts.t("必选")
                        }
                    }
                }
                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true
                    Image {
                        id: icon
                        source: pane.presenter.appIconPath.length > 0 ? "image://appicon/" + encodeURIComponent(pane.presenter.appIconPath) : ""
                        sourceSize.width: 88
                        sourceSize.height: 88
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        SkinSymbol {
                            anchors.centerIn: parent
                            visible: icon.status !== Image.Ready
                            name: "app"
                            width: 34
                            height: 34
                            size: 34
                            color: Skin.palette.secondaryLabel
                        }
                    }
                    ColumnLayout {
                        spacing: 3
                        Layout.fillWidth: true
                        Text {
                            objectName: "uninstallerDetailPane.name"
                            text: pane.presenter.appName
                            textFormat: Text.PlainText
                            font.family: Skin.style.fonts.page
                            font.pixelSize: Skin.style.display.figureSmall
                            font.weight: Font.DemiBold
                            color: Skin.palette.label
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            // As the path below: the width comes from the pane, not the name, and
                            // the height from the lines the name takes at that width.
                            Layout.preferredWidth: 0
                            Layout.preferredHeight: contentHeight
                            Layout.fillWidth: true
                        }
                        Text {
                            objectName: "uninstallerDetailPane.version"
                            text: pane.presenter.appVersion
                            textFormat: Text.PlainText
                            font.family: Skin.style.fonts.page
                            font.pixelSize: Skin.style.size.secondary
                            color: Skin.palette.secondaryLabel
                        }
                    }
                }
                // At most two lines, shortened in the middle.
                TextEdit {
                    objectName: "uninstallerDetailPane.path"
                    text: SkinKit.middleElided(pane.presenter.appPath, font, width, 2)
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    wrapMode: TextEdit.WrapAnywhere
                    // The width comes from the pane, never from the shortened text.
                    Layout.preferredWidth: 0
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "uninstallerDetailPane.lastUsed"
                    text: pane.presenter.lastUsedLine
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        symbol: "checkmark.circle.fill"
                        text: Texts.t("应用本体")
                        size: Skin.style.size.running
                        weight: Font.Medium
                        color: Skin.palette.label
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 4
                    }
                    Text {
                        objectName: "uninstallerDetailPane.size"
                        text: pane.presenter.appSizeText
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.running
                        font.weight: Font.Medium
                        color: Skin.palette.label
                    }
                }
                Label {
                    symbol: "checkmark.shield"
                    text: Texts.t("不会删除系统应用")
                }
            }

            Divider {
                x: body.wide ? body.columnWidth : 0
                y: body.wide ? 0 : facts.implicitHeight + 36
                width: body.wide ? 1 : body.width
                height: body.wide ? body.height : 1
            }

            ColumnLayout {
                id: leftovers
                objectName: "uninstallerDetailPane.leftovers"
                x: body.wide ? body.columnWidth + 19 : 18
                y: body.wide ? 18 : facts.implicitHeight + 55
                width: body.columnWidth - 36
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        symbol: "folder.badge.gearshape"
                        text: Texts.t("关联文件")
                        size: Skin.style.size.running
                        weight: Font.DemiBold
                        color: Skin.palette.label
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 4
                    }
                    Text {
                        objectName: "uninstallerDetailPane.count"
                        text: pane.presenter.leftoverCountText
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.page
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                    }
                }
                Text {
                    visible: pane.presenter.showsNoLeftovers
                    text: Texts.t("没有发现该应用的关联残留。")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                }
                Repeater {
                    model: pane.presenter.leftovers
                    // Unbound, as the parts above: the rows reach the pane by id.
                    // qmllint disable unqualified
                    delegate: UninstallerLeftoverRow {
                        enabled: pane.presenter.leftoversEnabled
                        Layout.fillWidth: true
                        onToggled: id => pane.presenter.toggleLeftover(id)
                    }
                    // qmllint enable unqualified
                }
                Text {
                    text: Texts.t("支持文件可能包含应用数据，请确认后再选择。")
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
