import QtQuick
import Corvane

// What the results page shows when there is nothing to list: a symbol, a title, a
// description and its buttons, centred in the space it is given.
//   presenter the page's ResultsPresenter
//   settings  AppSettings (the nothing-found reasons and the rescan settings)
//   noMatch   false: the page-level state (no results yet, or nothing found);
//             true: the list column's state when no item passes the filters
// Signals:
//   openSettingsRequested()  after "打开设置" was pressed
//   resetFiltersRequested()  "重置筛选": the component has cleared the page's category
//                            and search text; the page clears its risk filter
Item {
    id: emptyState

    property ResultsPresenter presenter
    property AppSettings settings
    property bool noMatch: false

    readonly property alias choice: choice
    readonly property SkinPalette colors: Skin.palette
    readonly property string bodyFont: Skin.style.fonts.page

    signal openSettingsRequested()
    signal resetFiltersRequested()

    objectName: "resultsEmptyState"
    implicitWidth: 420
    implicitHeight: content.implicitHeight + 40

    ResultPartsEmptyState {
        id: choice
        presenter: emptyState.presenter
        settings: emptyState.settings
        noMatch: emptyState.noMatch
    }

    function runAction() {
        if (choice.state === "noMatch") {
            choice.resetFilters()
            emptyState.resetFiltersRequested()
        } else {
            choice.rescan()
        }
    }

    function openSettings() {
        emptyState.openSettingsRequested()
    }

    Column {
        id: content
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 440)
        spacing: 10

        SkinSymbol {
            objectName: "resultsEmptyState.symbol"
            anchors.horizontalCenter: parent.horizontalCenter
            name: choice.symbol
            size: 38
            color: emptyState.colors.secondaryLabel
        }
        Text {
            objectName: "resultsEmptyState.title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: choice.title
            font.family: emptyState.bodyFont
            font.pixelSize: Skin.style.size.heading
            font.weight: Font.Bold
            color: emptyState.colors.label
        }
        Text {
            objectName: "resultsEmptyState.description"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: choice.description
            font.family: emptyState.bodyFont
            font.pixelSize: Skin.style.size.emphasis
            color: emptyState.colors.secondaryLabel
        }
        Item {
            width: 1
            height: 2
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            SkinButton {
                objectName: "resultsEmptyState.settings"
                visible: choice.offersSettings
                text: Texts.t("打开设置")
                onClicked: emptyState.openSettings()
            }
            SkinButton {
                objectName: "resultsEmptyState.action"
                visible: choice.actionTitle.length > 0
                text: choice.actionTitle
                onClicked: emptyState.runAction()
            }
        }
    }
}
