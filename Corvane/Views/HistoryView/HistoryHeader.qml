import QtQuick
import QtQuick.Layouts
import Corvane

// The history page's header: title and subtitle, the refresh button and restore-all button.
RowLayout {
    id: header

    required property HistoryPresenter presenter

    readonly property string titleFont: Skin.style.fonts.title
    readonly property string pageFont: Skin.style.fonts.page

    objectName: "historyHeader"
    spacing: 12

    ColumnLayout {
        spacing: 4
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true

        Text {
            objectName: "historyHeader.title"
            text: Texts.t("删除历史")
            textFormat: Text.PlainText
            font.family: header.titleFont
            font.pixelSize: Skin.style.page.titleSize
            font.bold: true
            color: Skin.palette.label
        }
        Text {
            text: Texts.t("30 天内可恢复到原位置；先选一次操作，再核对要恢复的具体文件。")
            textFormat: Text.PlainText
            font.family: header.pageFont
            font.pixelSize: Skin.style.text.callout.size
            font.weight: Skin.style.text.callout.weight
            wrapMode: Text.Wrap
            color: Skin.palette.secondaryLabel
            Layout.fillWidth: true
        }
    }

    Item {
        Layout.minimumWidth: 12
        Layout.preferredWidth: 12
    }

    SkinButton {
        objectName: "historyHeader.refresh"
        text: Texts.t("刷新")
        symbol: "arrow.clockwise"
        enabled: header.presenter.canRefresh
        onClicked: header.presenter.requestRefresh()
        Layout.alignment: Qt.AlignTop
    }

    SkinButton {
        objectName: "historyHeader.restoreAll"
        primary: true
        text: header.presenter.restoreAllTitle
        enabled: header.presenter.canRestoreAll
        onClicked: header.presenter.askRestoreAll()
        Layout.alignment: Qt.AlignTop

        HoverHandler {
            id: restoreAllHover
        }
        SkinToolTip {
            visible: restoreAllHover.hovered
            text: Texts.t("恢复历史里所有仍在废纸篓中的项目")
        }
    }
}
