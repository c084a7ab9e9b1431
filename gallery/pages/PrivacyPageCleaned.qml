import QtQuick

// The privacy page: the "cleaned" state.
PrivacyPageFixture {
    privacyState: "cleaned"
}
