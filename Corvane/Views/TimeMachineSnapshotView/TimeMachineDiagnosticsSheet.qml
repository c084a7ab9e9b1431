import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The diagnostics of the last failure, selectable; "关闭" and Escape close it.
SkinCard {
    id: sheet

    property TimeMachinePagePresenter presenter
    property SpotlightDress dress

    objectName: "timeMachineView.diagnosticsSheet"
    implicitWidth: 620
    implicitHeight: 360
    cornerRadius: 12
    padding: 24

    // "关闭" takes the focus when the sheet opens.
    readonly property alias closeButton: closeButton

    Keys.onEscapePressed: sheet.presenter.showsDiagnostics = false

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 16
        Text {
            text: Texts.t("诊断信息")
            font.family: sheet.dress.pageFamily
            font.pixelSize: Skin.style.text.headline.size
            font.weight: Skin.style.text.headline.weight
            color: Skin.palette.label
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            TextEdit {
                objectName: "timeMachineView.diagnosticsText"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                text: sheet.presenter ? sheet.presenter.diagnosticsText : ""
                font.family: Fonts.mono
                font.pixelSize: Skin.style.text.caption.size
                color: Skin.palette.label
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            SkinButton {
                id: closeButton
                objectName: "timeMachineView.closeDiagnostics"
                text: Texts.t("关闭")
                onClicked: sheet.presenter.showsDiagnostics = false
            }
        }
    }
}
