import QtQuick
import QtQuick.Layouts
import Corvane

// The page's header: the console strip (not under classic), the title and subtitle, and the
// scan button, which cancels a running scan.
ColumnLayout {
    id: header

    required property AIToolsPagePresenter presenter
    required property AIToolsDress dress

    readonly property bool stacked: width < titleBlock.implicitWidth + scanButton.implicitWidth + 28

    objectName: "aiToolsView.header"
    spacing: 10

    RowLayout {
        objectName: "aiToolsView.consoleStrip"
        visible: header.dress.showsConsoleStrip
        spacing: 6
        Layout.fillWidth: true
        Text {
            text: "◢ AI.TOOLS // CACHE.REVIEW"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            font.letterSpacing: 0.7
            color: Skin.palette.accent
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Text {
            text: "LOCAL.ONLY"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            font.letterSpacing: 0.7
            color: Skin.palette.secondaryLabel
        }
    }

    GridLayout {
        columns: header.stacked ? 1 : 3
        columnSpacing: 16
        rowSpacing: 12
        Layout.fillWidth: true

        ColumnLayout {
            id: titleBlock
            spacing: 5
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            Text {
                objectName: "aiToolsView.title"
                text: Texts.t("AI 工具缓存与日志")
                textFormat: Text.PlainText
                font.family: header.dress.headingFamily
                font.pixelSize: Skin.style.page.titleSize
                font.bold: true
                color: Skin.palette.label
                maximumLineCount: 2
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                text: Texts.t("按工具审核可重建缓存与旧诊断日志，逐项确认清理影响。")
                textFormat: Text.PlainText
                font.family: header.dress.pageFamily
                font.pixelSize: Skin.style.size.emphasis
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Item {
            visible: !header.stacked
            Layout.minimumWidth: 12
        }
        SkinButton {
            id: scanButton
            objectName: "aiToolsView.scanButton"
            primary: true
            text: header.presenter.scanButtonTitle
            symbol: header.presenter.scanButtonSymbol
            enabled: header.presenter.scanButtonEnabled
            onClicked: header.presenter.scanButtonAction()
            Layout.alignment: Qt.AlignTop
        }
    }
}
