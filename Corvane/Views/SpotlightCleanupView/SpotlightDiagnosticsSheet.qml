import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The diagnostics of the last index operation, selectable, scrolling both ways.
SkinCard {
    id: sheet

    property SpotlightPagePresenter presenter
    property SpotlightDress dress

    objectName: "spotlightView.diagnosticsSheet"
    implicitWidth: 560
    implicitHeight: 380
    cornerRadius: 12

    // "关闭" takes the focus when the sheet opens.
    readonly property alias closeButton: closeButton

    Keys.onEscapePressed: sheet.presenter.showsDiagnostics = false

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 14
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.bottomMargin: 0
            Text {
                text: Texts.t("读取诊断")
                font.family: sheet.dress.pageFamily
                font.pixelSize: Skin.style.text.headline.size
                font.weight: Skin.style.text.headline.weight
                color: Skin.palette.label
            }
            Item { Layout.fillWidth: true }
            SkinButton {
                id: closeButton
                objectName: "spotlightView.closeDiagnostics"
                text: Texts.t("关闭")
                onClicked: sheet.presenter.showsDiagnostics = false
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            Layout.topMargin: 0
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOn
            TextEdit {
                objectName: "spotlightView.diagnosticsText"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                text: sheet.presenter ? sheet.presenter.diagnosticsText : "—"
                font.family: Fonts.mono
                font.pixelSize: sheet.dress.countSize
                color: Skin.palette.label
            }
        }
    }
}
