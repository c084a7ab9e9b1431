pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane

// The network-details card's body: each interface with its addresses, then the totals of
// this run.
ColumnLayout {
    id: module

    required property MonitorModulesPresenter presenter
    property int fontSize: Skin.style.size.running

    spacing: 9
    Layout.fillWidth: true

    Text {
        objectName: "monitorNetwork.state"
        visible: !module.presenter.interfacesKnown || module.presenter.interfaceRows.length === 0
        text: module.presenter.interfacesKnown ? Texts.t("未连接") : module.presenter.detailUnavailableText
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: module.fontSize
        color: Skin.palette.secondaryLabel
    }

    Repeater {
        model: module.presenter.interfaceRows

        ColumnLayout {
            id: entry

            required property var modelData

            spacing: 3
            Layout.fillWidth: true

            Text {
                objectName: "monitorNetwork.name"
                text: entry.modelData.name
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: module.fontSize
                font.weight: Font.Medium
                color: Skin.palette.label
            }
            TextEdit {
                text: entry.modelData.addresses
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
                selectionColor: Skin.palette.accent
                Layout.fillWidth: true
            }
        }
    }

    Rectangle {
        color: Skin.palette.separator
        Layout.fillWidth: true
        Layout.preferredHeight: 1
    }

    MonitorDetailRows {
        rows: module.presenter.networkTotalRows
        fontSize: module.fontSize
        // The totals are rows of the card's body, spaced like its other parts.
        spacing: module.spacing
        Layout.fillWidth: true
    }

    MonitorNote { text: Texts.t("本次运行 · 物理网卡累计流量") }
}
