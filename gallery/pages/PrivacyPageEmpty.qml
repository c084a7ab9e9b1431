import QtQuick

// The privacy page: the "empty" state.
PrivacyPageFixture {
    privacyState: "empty"
}
