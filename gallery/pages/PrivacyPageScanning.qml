import QtQuick

// The privacy page: the "scanning" state.
PrivacyPageFixture {
    privacyState: "scanning"
}
