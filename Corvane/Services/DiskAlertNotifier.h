#pragma once

class UserNotificationCenter;

// Turns the stream of low-disk states into one notification per change from "not low" to
// "low". Starts as "not low" in every run, so a disk already low at the first sample is
// announced at once. Main thread.
class DiskAlertNotifier
{
public:
    // The center must outlive the notifier; null posts nothing.
    explicit DiskAlertNotifier(UserNotificationCenter *center);

    void update(bool isLow);
    bool wasLow() const { return m_wasLow; }

private:
    UserNotificationCenter *m_center;
    bool m_wasLow = false;
};
