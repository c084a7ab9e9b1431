import QtQuick

// The browser preview sheet over the privacy page: the "sites" state.
PrivacyPageFixture {
    privacyState: "groups"
    previewState: "sites"
}
