#pragma once

#include "ViewModels/OnboardingModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the guide's sheet and the overview's permission card show and do, over the one
// onboarding model of the application: the step, the access answer in the words each place
// uses, the scan choice, and the guide's moves. The pages talk to it only. With one model
// there is nothing to coalesce: each of the model's changes passes through at once, so a
// step shows in the same turn as the click that made it. Without a model it reads as a
// fresh guide (welcome, access unknown) and its moves do nothing. Main thread only.
//
//   OnboardingPresenter { id: presenter; model: view.model }
class OnboardingPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(OnboardingModel *model READ model WRITE setModel NOTIFY modelChanged)

    // Whether the guide's sheet shows.
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(OnboardingModel::Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool accessGranted READ accessGranted NOTIFY accessChanged)
    Q_PROPERTY(bool accessDenied READ accessDenied NOTIFY accessChanged)
    // Linux has no access gate of its own: the words say whether the home folder can be read.
    // The permission step's state line: "主文件夹可读取", "主文件夹不可读取" or "未检测到权限"
    // (looked up).
    Q_PROPERTY(QString accessTitle READ accessTitle NOTIFY accessChanged)
    // What still works beside the state line: empty once the home folder is readable.
    Q_PROPERTY(QString accessNote READ accessNote NOTIFY accessChanged)
    // The completion step's summary: "可读取", else "不可读取" (looked up).
    Q_PROPERTY(QString accessSummary READ accessSummary NOTIFY accessChanged)
    // Only while access is denied: a grant shows after a restart.
    Q_PROPERTY(bool showsRestartHint READ showsRestartHint NOTIFY accessChanged)
    // Whether this system has a settings pane that grants the access; none on Linux, so the
    // buttons that would open it are hidden.
    Q_PROPERTY(bool hasAccessSettingsPane READ hasAccessSettingsPane CONSTANT)
    // Whether the guide's first scan is the quick one; the scan step's two choices write it.
    Q_PROPERTY(bool quickScan READ quickScan WRITE setQuickScan NOTIFY quickScanChanged)

public:
    explicit OnboardingPresenter(QObject *parent = nullptr);

    OnboardingModel *model() const { return m_model; }
    void setModel(OnboardingModel *model);

    bool isPresented() const { return m_model && m_model->isPresented(); }
    OnboardingModel::Step step() const { return m_model ? m_model->step() : OnboardingModel::Welcome; }
    FullDiskAccessState accessState() const { return m_model ? m_model->fdaState() : FullDiskAccessState::unknown; }
    bool accessGranted() const { return accessState() == FullDiskAccessState::granted; }
    bool accessDenied() const { return accessState() == FullDiskAccessState::denied; }
    QString accessTitle() const;
    QString accessSummary() const;
    QString accessNote() const;
    bool showsRestartHint() const { return accessDenied(); }
    static bool hasAccessSettingsPane() { return false; }
    bool quickScan() const { return !m_model || m_model->quickScan(); }
    void setQuickScan(bool quick);

    // The guide's next step (the model's order); a probe on the way into the permission step.
    Q_INVOKABLE void advance();
    // Probes access again.
    Q_INVOKABLE void recheck();
    // Records the guide as completed and hides it.
    Q_INVOKABLE void finish();
    // Puts the overview's permission card away for good.
    Q_INVOKABLE void dismissPermissionCard();

signals:
    void modelChanged();
    void isPresentedChanged();
    void stepChanged();
    void accessChanged();
    void quickScanChanged();

private:
    QPointer<OnboardingModel> m_model;
};
