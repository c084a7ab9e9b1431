import QtQuick

// The browser preview sheet over the privacy page: the "blocked" state.
PrivacyPageFixture {
    privacyState: "groups"
    previewState: "blocked"
}
