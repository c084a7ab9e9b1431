/*
 * Passes the onboarding model's state and the guide's moves through to the pages, and stores
 * nothing but a guarded pointer to the model. The getters ask the model on each call, so a handler
 * of a forwarded signal reads the current value. The access texts all derive from accessState(),
 * which is why accessChanged alone covers them.
 */
#include "ViewModels/OnboardingPresenter.h"

#include "Foundation/Localization.h"

OnboardingPresenter::OnboardingPresenter(QObject *parent) : QObject(parent) { }

void OnboardingPresenter::setModel(OnboardingModel *model)
{
    if (m_model == model)
        return;
    // Taken through the getters before the swap, so a null model on either side is compared by its
    // fallback values. Going from no model to one at Welcome with unknown access emits
    // modelChanged, but neither stepChanged nor accessChanged.
    const bool presented = isPresented();
    const OnboardingModel::Step shownStep = step();
    const FullDiskAccessState access = accessState();
    const bool quick = quickScan();
    // Otherwise the old model's signals would still reach the pages after the swap.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &OnboardingModel::isPresentedChanged, this, &OnboardingPresenter::isPresentedChanged);
        connect(m_model, &OnboardingModel::stepChanged, this, &OnboardingPresenter::stepChanged);
        connect(m_model, &OnboardingModel::fdaStateChanged, this, &OnboardingPresenter::accessChanged);
        connect(m_model, &OnboardingModel::quickScanChanged, this, &OnboardingPresenter::quickScanChanged);
    }
    emit modelChanged();
    // Only what differs.
    if (isPresented() != presented)
        emit isPresentedChanged();
    if (step() != shownStep)
        emit stepChanged();
    if (accessState() != access)
        emit accessChanged();
    if (quickScan() != quick)
        emit quickScanChanged();
}

QString OnboardingPresenter::accessTitle() const
{
    switch (accessState()) {
    case FullDiskAccessState::granted:
        return localizedText(QStringLiteral("主文件夹可读取"));
    case FullDiskAccessState::denied:
        return localizedText(QStringLiteral("主文件夹不可读取"));
    case FullDiskAccessState::unknown:
        break;
    }
    return localizedText(QStringLiteral("未检测到权限"));
}

QString OnboardingPresenter::accessSummary() const
{
    // Unknown access counts as not readable here, while accessTitle() words it separately.
    return accessGranted() ? localizedText(QStringLiteral("可读取")) : localizedText(QStringLiteral("不可读取"));
}

QString OnboardingPresenter::accessNote() const
{
    return accessGranted() ? QString() : localizedText(QStringLiteral("基础功能仍可用"));
}

void OnboardingPresenter::setQuickScan(bool quick)
{
    if (m_model)
        m_model->setQuickScan(quick);
}

void OnboardingPresenter::advance()
{
    if (m_model)
        m_model->advance();
}

void OnboardingPresenter::recheck()
{
    if (m_model)
        m_model->recheck();
}

void OnboardingPresenter::finish()
{
    if (m_model)
        m_model->finish();
}

void OnboardingPresenter::dismissPermissionCard()
{
    if (m_model)
        m_model->dismissPermissionCard();
}
