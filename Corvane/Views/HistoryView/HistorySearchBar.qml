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

    SkinSearchField {
        id: field
        objectName: "historySearchBar.input"
        Layout.maximumWidth: 330
        Layout.fillWidth: true
        implicitWidth: 330
        clearable: true
        clearButton.objectName: "historySearchBar.clear"
        radius: 7
        continuousCorners: true
        symbolInset: 9
        rightPadding: text.length > 0 ? 24 : 9
        font.family: Skin.style.fonts.page
        strokeWidth: 0.8
        fill: bar.classic ? Skin.palette.controlBackground : SkinKit.fade(Skin.palette.panelBackground, 0.78)
        stroke: bar.classic ? SkinKit.fade(Skin.palette.label, 0.12) : Skin.palette.glow
        placeholderText: SkinKit.localized("搜索文件、路径或操作日期")
        text: bar.presenter.query
        onTextEdited: bar.presenter.query = text
        onCleared: bar.presenter.query = ""
        Accessible.name: Texts.t("搜索删除历史")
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
        font.pixelSize: Skin.style.size.small
        color: Skin.palette.secondaryLabel
    }
}
