import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// Where the search stands, and the button that starts or cancels it.
RowLayout {
    id: controls

    required property DuplicatePagePresenter presenter
    property string fontFamily: Fonts.sans

    signal cancelScan()

    spacing: 14

    Rectangle {
        Layout.preferredWidth: 38
        Layout.preferredHeight: 38
        radius: 9
        color: SkinKit.fade(Skin.palette.accent, 0.12)
        SkinSymbol {
            objectName: "duplicateFilesView.scanSymbol"
            anchors.centerIn: parent
            name: controls.presenter.scanSymbol
            size: 19
            color: Skin.palette.accent
        }
    }
    Column {
        Layout.fillWidth: true
        spacing: 3
        Text {
            objectName: "duplicateFilesView.scanTitle"
            text: controls.presenter.scanTitle
            font.family: controls.fontFamily
            font.pixelSize: Skin.style.size.section
            font.weight: Font.DemiBold
            color: Skin.palette.label
        }
        Text {
            objectName: "duplicateFilesView.scanSubtitle"
            text: controls.presenter.scanSubtitle
            font.family: controls.fontFamily
            font.pixelSize: Skin.style.size.emphasis
            color: Skin.palette.secondaryLabel
        }
    }
    BusyIndicator {
        visible: controls.presenter.isScanning
        running: visible
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20
    }
    SkinButton {
        objectName: "duplicateFilesView.cancelScan"
        visible: controls.presenter.isScanning
        text: Texts.t("取消")
        onClicked: controls.cancelScan()
    }
    SkinButton {
        objectName: "duplicateFilesView.startScan"
        visible: !controls.presenter.isScanning
        primary: true
        enabled: controls.presenter.canStartScan
        text: controls.presenter.scanButtonTitle
        onClicked: controls.presenter.startScan()
    }
}
