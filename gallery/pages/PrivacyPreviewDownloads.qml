import QtQuick

// The browser preview sheet over the privacy page: the "downloads" state.
PrivacyPageFixture {
    privacyState: "groups"
    previewState: "downloads"
}
