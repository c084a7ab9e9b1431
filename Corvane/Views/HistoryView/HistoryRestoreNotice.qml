import QtQuick
import QtQuick.Layouts
import Corvane

// Why the restore asked for on this page did not start, in the pages' warning dress: the
// orange symbol and a lightly tinted ground. Shown while the presenter holds a reason.
Item {
    id: notice

    required property HistoryPresenter presenter

    readonly property string pageFont: Skin.style.fonts.page

    objectName: "historyView.restoreProblem"
    visible: presenter.restoreProblem.length > 0
    implicitHeight: visible ? texts.implicitHeight + 20 : 0

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: SkinKit.fade(Skin.palette.orange, 0.08)
        border.width: 1
        border.color: SkinKit.fade(Skin.palette.orange, 0.25)
    }

    SkinSymbol {
        id: symbol
        x: 14
        y: 12
        name: "exclamationmark.triangle.fill"
        size: 16
        color: Skin.palette.orange
    }

    ColumnLayout {
        id: texts
        x: symbol.x + symbol.width + 10
        y: 10
        width: notice.width - x - 14
        spacing: 2

        Text {
            text: Texts.t("无法恢复")
            textFormat: Text.PlainText
            font.family: notice.pageFont
            font.pixelSize: Skin.style.size.running
            font.bold: true
            color: Skin.palette.label
            Layout.fillWidth: true
        }
        Text {
            objectName: "historyView.restoreProblem.message"
            text: notice.presenter.restoreProblem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: notice.pageFont
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            Layout.fillWidth: true
        }
    }
}
