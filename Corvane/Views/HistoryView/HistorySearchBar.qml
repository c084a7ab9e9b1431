import QtQuick
import QtQuick.Layouts
import Corvane

// The search field, the filter control and the number of listed operations.
RowLayout {
    id: bar

    required property HistoryPresenter presenter

    readonly property bool classic: Skin.style.controlDesign === SkinStyle.DesktopDesign

    objectName: "historySearchBar"
    spacing: 10

    Item {
        id: field
        objectName: "historySearchBar.field"
        Layout.maximumWidth: 330
        Layout.fillWidth: true
        implicitWidth: 330
        implicitHeight: Math.max(input.implicitHeight, 14) + 12

        Rectangle {
            anchors.fill: parent
            radius: 7
            color: bar.classic ? Skin.palette.controlBackground : SkinKit.fade(Skin.palette.panelBackground, 0.78)
            border.width: 0.8
            border.color: bar.classic ? SkinKit.fade(Skin.palette.label, 0.12) : Skin.palette.glow
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 9
            anchors.rightMargin: 9
            spacing: 7

            SkinSymbol {
                name: "magnifyingglass"
                size: 12
                color: Skin.palette.secondaryLabel
            }

            TextInput {
                id: input
                objectName: "historySearchBar.input"
                text: bar.presenter.query
                onTextEdited: bar.presenter.query = text
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.body
                color: Skin.palette.label
                selectionColor: SkinKit.fade(Skin.palette.accent, 0.4)
                clip: true
                Layout.fillWidth: true

                Accessible.role: Accessible.EditableText
                Accessible.name: Texts.t("搜索删除历史")

                Text {
                    anchors.fill: parent
                    visible: input.text.length === 0
                    text: SkinKit.localized("搜索文件、路径或操作日期")
                    textFormat: Text.PlainText
                    font: input.font
                    color: Skin.palette.tertiaryLabel
                    elide: Text.ElideRight
                }
            }

            Item {
                objectName: "historySearchBar.clear"
                visible: bar.presenter.query.length > 0
                implicitWidth: 14
                implicitHeight: 14

                Accessible.role: Accessible.Button
                Accessible.name: Texts.t("清除搜索")

                SkinSymbol {
                    anchors.centerIn: parent
                    name: "xmark.circle.fill"
                    size: 11
                    color: Skin.palette.secondaryLabel
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -3
                    onClicked: bar.presenter.query = ""
                }
            }
        }
    }

    SkinSegmentedControl {
        objectName: "historySearchBar.filter"
        label: Texts.t("过滤")
        options: bar.presenter.filterOptions
        selection: bar.presenter.filter
        titleFor: option => bar.presenter.filterTitle(option)
        onActivated: option => bar.presenter.filter = option
        Layout.preferredWidth: 350
    }

    Item {
        Layout.fillWidth: true
    }

    Text {
        objectName: "historySearchBar.count"
        text: bar.presenter.operationCountText
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.caption
        color: Skin.palette.secondaryLabel
    }
}
