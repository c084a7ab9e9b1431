#pragma once

#include "Services/FullDiskAccess.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class UserDefaults;

// The first-run guide of the whole run: whether its sheet shows and at which of its four
// steps, the last Full Disk Access answer, whether the guide's first scan is a quick one and
// whether the overview's permission card may still appear. One model per application,
// created at start-up and shared by the main window and the settings window; main thread only.
// The guide's pages see it through OnboardingPresenter, which words the answer for them.
//
// Two facts outlive the run, both read once at creation and only ever written true:
// "onboarding.completed" (by finish) and "onboarding.permissionCardDismissed" (by
// dismissPermissionCard). A stored value that is not a Boolean is read the way the
// platform's defaults read a Boolean (numbers other than 0, "yes", "true"); anything else
// reads as false, so a damaged value shows the guide again rather than hiding it for good.
class OnboardingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the onboarding model.")

    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    // Raw value of the last probe: "granted", "denied" or "unknown". Writable by any holder
    // of the model, with a probe's answer.
    Q_PROPERTY(QString fdaState READ fdaStateText WRITE setFdaStateText NOTIFY fdaStateChanged)
    Q_PROPERTY(bool didStart READ didStart NOTIFY didStartChanged)
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(bool quickScan READ quickScan WRITE setQuickScan NOTIFY quickScanChanged)
    Q_PROPERTY(bool permissionCardDismissed READ permissionCardDismissed NOTIFY permissionCardDismissedChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(bool showsPermissionCard READ showsPermissionCard NOTIFY showsPermissionCardChanged)

public:
    enum Step { Welcome = 0, Permission = 1, Scan = 2, Complete = 3 };
    Q_ENUM(Step)

    static inline const QString completedKey = QStringLiteral("onboarding.completed");
    static inline const QString cardDismissedKey = QStringLiteral("onboarding.permissionCardDismissed");

    // Reads the two keys from `defaults`, which must outlive the model.
    OnboardingModel(UserDefaults &defaults, FullDiskAccessProbe probe, QObject *parent = nullptr);

    Step step() const { return m_step; }
    FullDiskAccessState fdaState() const { return m_fdaState; }
    void setFdaState(FullDiskAccessState state);
    QString fdaStateText() const { return rawValue(m_fdaState); }
    // A text that names no state is ignored.
    void setFdaStateText(const QString &text);
    bool didStart() const { return m_didStart; }
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    bool quickScan() const { return m_quickScan; }
    void setQuickScan(bool quick);
    bool permissionCardDismissed() const { return m_permissionCardDismissed; }
    bool completed() const { return m_completed; }
    bool showsPermissionCard() const;

    const FullDiskAccessProbe &probe() const { return m_probe; }

    // Once per process: probes access, then shows the sheet at the welcome step unless the
    // guide was completed before. Later calls do nothing, not even a probe.
    Q_INVOKABLE void start();
    // welcome → permission (and probes access), permission → scan, scan → complete; nothing
    // on complete.
    Q_INVOKABLE void advance();
    // Shows the guide again from the welcome step, with a fresh probe.
    Q_INVOKABLE void reopen();
    // Records completion (stored) and hides the sheet; the step stays.
    Q_INVOKABLE void finish();
    // Sets `fdaState` to the probe's answer now.
    Q_INVOKABLE void recheck();
    // Hides the permission card for good (stored).
    Q_INVOKABLE void dismissPermissionCard();

signals:
    void stepChanged();
    void fdaStateChanged();
    void didStartChanged();
    void isPresentedChanged();
    void quickScanChanged();
    void permissionCardDismissedChanged();
    void completedChanged();
    void showsPermissionCardChanged();

private:
    void setStep(Step step);
    // Emits showsPermissionCardChanged when the answer differs from `before`.
    void publishCard(bool before);

    UserDefaults &m_defaults;
    FullDiskAccessProbe m_probe;
    Step m_step = Welcome;
    FullDiskAccessState m_fdaState = FullDiskAccessState::unknown;
    bool m_didStart = false;
    bool m_isPresented = false;
    bool m_quickScan = true;
    bool m_permissionCardDismissed = false;
    bool m_completed = false;
};
