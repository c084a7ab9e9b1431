import QtQuick
import QtQuick.Layouts
import Corvane

// Where the search stands, and the button that starts or cancels it.
RowLayout {
    id: controls

    required property DuplicatePagePresenter presenter
    property string fontFamily: Fonts.sans

    signal cancelScan()

    spacing: 14

    Item {
        Layout.preferredWidth: 38
        Layout.preferredHeight: 38
        SkinSurface {
            anchors.fill: parent
            shape: SkinSurface.ContinuousRect
            radius: 9
            fills: [SkinKit.fade(Skin.palette.accent, 0.12)]
        }
        SkinSymbol {
            objectName: "duplicateFilesView.scanSymbol"
            anchors.centerIn: parent
            name: controls.presenter.scanSymbol
            size: 19
            color: Skin.palette.accent
        }
    }
    Column {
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
    // The spacer keeps at least 8 pt between the texts and the controls.
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }
    SkinSpinner {
        objectName: "duplicateFilesView.scanSpinner"
        visible: controls.presenter.isScanning
        running: visible
        implicitWidth: 16
        implicitHeight: 16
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
