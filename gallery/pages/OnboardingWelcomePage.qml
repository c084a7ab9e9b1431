import QtQuick
import Corvane

OnboardingStepPage {
    step: OnboardingModel.Welcome
}
