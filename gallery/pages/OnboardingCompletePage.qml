import QtQuick
import Corvane

OnboardingStepPage {
    step: OnboardingModel.Complete
    access: "denied"
}
