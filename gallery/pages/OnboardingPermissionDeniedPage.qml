import QtQuick
import Corvane

// Access denied: a Flatpak without home access.
OnboardingStepPage {
    step: OnboardingModel.Permission
    access: "denied"
}
