import QtQuick
import Corvane

OnboardingStepPage {
    step: OnboardingModel.Scan
    fullScan: true
}
