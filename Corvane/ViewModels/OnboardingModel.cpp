/*
 * Keeps the state of the first-run guide and works out from it whether the permission card may
 * show. start(), advance(), reopen() and finish() move the guide through setters that signal only
 * real changes. showsPermissionCard() is derived from four members, so code that changes one of
 * them takes its answer first and passes it to publishCard() afterwards.
 */
#include "ViewModels/OnboardingModel.h"

#include "Platform/UserDefaults.h"

OnboardingModel::OnboardingModel(UserDefaults &defaults, FullDiskAccessProbe probe, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_probe(std::move(probe)),
      m_permissionCardDismissed(defaults.boolValue(cardDismissedKey)),
      m_completed(defaults.boolValue(completedKey))
{ }

bool OnboardingModel::showsPermissionCard() const
{
    // Anything but granted counts as missing access, including the initial unknown.
    return m_didStart && !m_isPresented && m_fdaState != FullDiskAccessState::granted && !m_permissionCardDismissed;
}

void OnboardingModel::publishCard(bool before)
{
    if (showsPermissionCard() != before)
        emit showsPermissionCardChanged();
}

void OnboardingModel::setFdaState(FullDiskAccessState state)
{
    if (m_fdaState == state)
        return;
    const bool card = showsPermissionCard();
    m_fdaState = state;
    emit fdaStateChanged();
    publishCard(card);
}

void OnboardingModel::setFdaStateText(const QString &text)
{
    if (const auto state = fromRawValue<FullDiskAccessState>(text))
        setFdaState(*state);
}

void OnboardingModel::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    const bool card = showsPermissionCard();
    m_isPresented = presented;
    emit isPresentedChanged();
    publishCard(card);
}

void OnboardingModel::setQuickScan(bool quick)
{
    if (m_quickScan == quick)
        return;
    m_quickScan = quick;
    emit quickScanChanged();
}

void OnboardingModel::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit stepChanged();
}

void OnboardingModel::start()
{
    if (m_didStart)
        return;
    const bool card = showsPermissionCard();
    // Set before any signal goes out, so a start() called from a handler returns at once.
    m_didStart = true;
    emit didStartChanged();
    publishCard(card);
    recheck();
    // A completed guide stays hidden, but the probe above has run, so the permission card can
    // still appear.
    if (m_completed)
        return;
    setPresented(true);
}

void OnboardingModel::advance()
{
    switch (m_step) {
    case Welcome:
        setStep(Permission);
        // Probes again on entering the permission step, so that page does not show an answer left
        // from an earlier probe.
        recheck();
        break;
    case Permission:
        setStep(Scan);
        break;
    case Scan:
        setStep(Complete);
        break;
    case Complete:
        break;
    }
}

void OnboardingModel::reopen()
{
    // Step and probe come before presenting, so the sheet opens on the welcome step with a current
    // answer. Completion is not reset.
    setStep(Welcome);
    recheck();
    setPresented(true);
}

void OnboardingModel::finish()
{
    if (!m_completed) {
        m_completed = true;
        emit completedChanged();
    }
    m_defaults.setBool(completedKey, true);
    // Hiding the sheet can bring up the permission card, if access is not granted and the card was
    // not dismissed.
    setPresented(false);
}

void OnboardingModel::recheck()
{
    setFdaState(m_probe.state());
}

void OnboardingModel::dismissPermissionCard()
{
    const bool card = showsPermissionCard();
    if (!m_permissionCardDismissed) {
        m_permissionCardDismissed = true;
        emit permissionCardDismissedChanged();
    }
    m_defaults.setBool(cardDismissedKey, true);
    publishCard(card);
}
