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

    // The link's id makes the content immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 10
        TimeMachineNote {
            Layout.fillWidth: true
            symbol: "exclamationmark.triangle"
            tint: Skin.palette.orange
            pixelSize: Skin.style.text.body.size
            text: card.presenter.errorText
        }
        Text {
            objectName: "timeMachineView.staleNote"
            Layout.fillWidth: true
            visible: card.presenter.showsStaleNote
            wrapMode: Text.Wrap
            text: Texts.t("下方保留上次读取的记录，请刷新后再操作。")
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.text.caption.size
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
            // A link: the title alone in the accent, the keys' ring around it.
            SkinButton {
                id: diagnosticsLink
                objectName: "timeMachineView.showDiagnostics"
                padding: 0
                background: Item {
                    SkinFocusRing {
                        control: diagnosticsLink
                    }
                }
                foreground: Skin.palette.accent
                font.family: card.dress.pageFamily
                font.pixelSize: Skin.style.text.body.size
                font.weight: Font.Normal
                text: Texts.t("诊断信息")
                onClicked: card.presenter.showsDiagnostics = true
            }
        }
    }
}
