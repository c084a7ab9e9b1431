import QtQuick
import QtQuick.Layouts
import Corvane

// The selection summary and the two deletion buttons, on one line where they fit, else the
// buttons on their own line at the trailing edge.
Item {
    id: bar

    property TrashPagePresenter presenter

    // The wide line: summary, the row's gap, a spacer of at least 8, the gap again, buttons.
    readonly property real wideGap: 14 + 8 + 14
    readonly property bool narrow: summary.implicitWidth + wideGap + buttons.implicitWidth > width

    signal deleteSelection()
    signal emptyTrash()
    signal authorize()

    objectName: "trashView.actionBar"
    implicitHeight: 14 + (narrow ? summary.implicitHeight + 12 + buttons.implicitHeight
                                 : Math.max(summary.implicitHeight, buttons.implicitHeight))

    // A line in the skin's glow along the top (clear under classic).
    Rectangle {
        objectName: "trashView.actionBar.glowLine"
        width: parent.width
        height: 1
        color: Skin.palette.glow
    }

    ColumnLayout {
        id: summary
        x: 0
        y: bar.narrow ? 14 : 14 + (Math.max(implicitHeight, buttons.implicitHeight) - implicitHeight) / 2
        width: bar.narrow ? bar.width : Math.min(implicitWidth, bar.width - buttons.implicitWidth - bar.wideGap)
        spacing: 4
        Text {
            objectName: "trashView.actionFigure"
            text: bar.presenter ? bar.presenter.actionFigure : ""
            font.family: Skin.style.fonts.title
            font.pixelSize: Skin.style.size.prominent
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }
        Text {
            objectName: "trashView.actionLine"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: bar.presenter ? bar.presenter.actionLine : ""
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
        }
    }

    Row {
        id: buttons
        x: bar.width - width
        y: bar.narrow ? 14 + summary.implicitHeight + 12
                      : 14 + (Math.max(summary.implicitHeight, implicitHeight) - implicitHeight) / 2
        spacing: 10

        SkinButton {
            objectName: "trashView.authorize"
            visible: bar.presenter && bar.presenter.showsAuthorize
            anchors.verticalCenter: parent.verticalCenter
            primary: true
            symbol: "lock.shield"
            text: Texts.t("授权并继续删除")
            enabled: bar.presenter && bar.presenter.authorizeEnabled
            onClicked: bar.authorize()
        }
        TrashActionButton {
            objectName: "trashView.deleteSelection"
            visible: !(bar.presenter && bar.presenter.showsAuthorize)
            primary: true
            symbol: "trash"
            text: Texts.t("彻底删除所选")
            enabled: bar.presenter && bar.presenter.deleteEnabled
            onClicked: bar.deleteSelection()
        }
        TrashActionButton {
            objectName: "trashView.emptyTrash"
            symbol: "trash.slash"
            text: Texts.t("清空废纸篓")
            enabled: bar.presenter && bar.presenter.emptyEnabled
            onClicked: bar.emptyTrash()
        }
    }
}
