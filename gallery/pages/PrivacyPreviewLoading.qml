import QtQuick

// The browser preview sheet over the privacy page: the "loading" state.
PrivacyPageFixture {
    privacyState: "groups"
    previewState: "loading"
}
