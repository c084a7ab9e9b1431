import QtQuick

// The privacy page: the "groups" state.
PrivacyPageFixture {
    privacyState: "groups"
}
