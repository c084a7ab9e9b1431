import QtQuick
import Corvane

// What every part of the first-run guide's sheet shares: the guide's own colours (the same
// in every skin), the title font, the frame margin, the presenter, and the two ways out,
// which the sheet's view passes on as its signals.
QtObject {
    id: guide

    required property OnboardingPresenter presenter

    readonly property color accent: Skin.palette.fixed.onboardingAccent
    readonly property color sky: Skin.palette.fixed.onboardingSky
    readonly property color green: Skin.palette.fixed.onboardingGreen
    readonly property color orange: Skin.palette.fixed.onboardingOrange
    readonly property bool dark: Skin.dark
    readonly property bool reduceMotion: Skin.reduceMotion
    // Large step titles: rounded, monospaced or the default design, by skin.
    readonly property string titleFont: Skin.style.fonts.title
    readonly property color primaryText: dark ? SkinKit.fade(Skin.palette.fixed.white, 0.92) : SkinKit.fade(Skin.palette.fixed.black, 0.86)
    readonly property color secondaryText: dark ? SkinKit.fade(Skin.palette.fixed.white, 0.58) : SkinKit.fade(Skin.palette.fixed.black, 0.5)
    // The text columns' ground and the fill of small rows.
    readonly property color columnWhite: dark ? SkinKit.fade(Skin.palette.fixed.white, 0.065) : "white"
    readonly property color rowFill: dark ? SkinKit.fade(Skin.palette.fixed.white, 0.09) : SkinKit.fade(Skin.palette.fixed.black, 0.035)
    // The sheet's frame: the page margin of the skin's record.
    readonly property real margin: Skin.style.page.margin

    signal startScanRequested()
    signal finishedWithoutScan()

    // A colour at another opacity.
    function tint(c, alpha) {
        return Qt.alpha(c, alpha)
    }

    function finishWithoutScan() {
        presenter.finish()
        finishedWithoutScan()
    }

    function finishAndScan() {
        presenter.finish()
        startScanRequested()
    }
}
