import QtQuick
import Corvane

// Access granted: the Linux answer outside a sandbox that hides the home folder.
OnboardingStepPage {
    step: OnboardingModel.Permission
}
