import QtQuick
import QtQuick.Layouts
import Corvane

// The error card: the last failure, the note that the list below is older, retry and the
// diagnostics. (No settings pane grants access to snapshots here: the message says what to do.)
SkinCard {
    id: card

    property TimeMachinePagePresenter presenter
    property SpotlightDress dress

    objectName: "timeMachineView.errorCard"
    cornerRadius: 14
    padding: 18

    contentItem: ColumnLayout {
        spacing: 10
        TimeMachineNote {
            Layout.fillWidth: true
            symbol: "exclamationmark.triangle"
            tint: Skin.palette.orange
            text: card.presenter.errorText
        }
        Text {
            objectName: "timeMachineView.staleNote"
            Layout.fillWidth: true
            visible: card.presenter.showsStaleNote
            wrapMode: Text.Wrap
            text: Texts.t("下方保留上次读取的记录，请刷新后再操作。")
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
        }
        RowLayout {
            spacing: 12
            SkinButton {
                objectName: "timeMachineView.retry"
                text: Texts.t("重试读取")
                enabled: !card.presenter.isBusy
                onClicked: card.presenter.refresh()
            }
            SkinButton {
                objectName: "timeMachineView.showDiagnostics"
                text: Texts.t("诊断信息")
                onClicked: card.presenter.showsDiagnostics = true
            }
        }
    }
}
