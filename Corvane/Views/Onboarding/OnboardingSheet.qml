import QtQuick
import QtQuick.Controls
import Corvane

// The first-run guide as a modal sheet over the main window, shown while the guide's
// presenter says so. It closes only through the guide (finish): Escape and clicks outside do
// nothing.
Popup {
    id: popup

    required property OnboardingModel model
    // The window of the item the sheet belongs to; a popup opens in none before it has one.
    property QtObject hostWindow: null

    // Open exactly while the guide is presented and there is a window to open in.
    function sync() {
        const wanted = presenter.isPresented && hostWindow !== null
        if (wanted && !visible)
            open()
        else if (!wanted && visible)
            close()
    }
    readonly property OnboardingView view: loader.item as OnboardingView

    signal startScanRequested()
    signal finishedWithoutScan()

    objectName: "onboardingSheet"
    // Centred over the item it belongs to.
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onHostWindowChanged: Qt.callLater(sync)
    Component.onCompleted: Qt.callLater(sync)
    // qmllint enable type

    OnboardingPresenter {
        id: presenter
        model: popup.model
    }

    Connections {
        target: presenter
        function onIsPresentedChanged() {
            popup.sync()
        }
    }

    // A soft shadow under the sheet's rounded card.
    background: Item {
        SkinSurface {
            x: -30
            y: -30
            width: parent.width + 60
            height: parent.height + 60
            inset: 30
            shape: SkinSurface.RoundedRect
            radius: 12
            fills: [SkinKit.fade(Skin.palette.fixed.black, 0.01)]
            shadows: [{ color: SkinKit.fade(Skin.palette.fixed.black, 0.35), radius: 24, x: 0, y: 10 }]
        }
    }

    // Built for each showing and dropped once closed: the view may be finishing the guide
    // from one of its own handlers, which must return first.
    onAboutToShow: loader.active = true
    onOpened: {
        if (view)
            view.focusDefaultButton()
    }
    // As above: qmllint sees Qt.callLater as a plain value.
    // qmllint disable type
    onClosed: Qt.callLater(() => { if (!popup.visible) loader.active = false })
    // qmllint enable type

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Loader {
        // qmllint enable deferred-property-id
        id: loader
        active: false
        // Qt 6.4's Loader refuses bound components, so this one stays unbound and the lint
        // cannot follow the sheet's id.
        // qmllint disable unqualified
        sourceComponent: OnboardingView {
            model: popup.model
            onStartScanRequested: popup.startScanRequested()
            onFinishedWithoutScan: popup.finishedWithoutScan()
        }
        // qmllint enable unqualified
    }
}
