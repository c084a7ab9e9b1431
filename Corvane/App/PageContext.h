#pragma once

#include "Models/AppSettings.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/DuplicateFilesModel.h"
#include "ViewModels/HistoryModel.h"
#include "ViewModels/MonitorModel.h"
#include "ViewModels/OnboardingModel.h"
#include "ViewModels/ResultsPageState.h"
#include "ViewModels/ScanController.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The objects a page of the main window may be given, typed: the models the application
// shares for the whole run. The shell makes one and outlives it; a navigator hands its values
// to each page it builds (Navigator::pageProperties). Main thread only.
class PageContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell creates the page context.")

    Q_PROPERTY(AppSettings *settings READ settings CONSTANT)
    Q_PROPERTY(ScanController *scanController READ scanController CONSTANT)
    Q_PROPERTY(CleanController *cleanController READ cleanController CONSTANT)
    Q_PROPERTY(HistoryModel *historyModel READ historyModel CONSTANT)
    Q_PROPERTY(ResultsPageState *resultsState READ resultsState CONSTANT)
    Q_PROPERTY(MonitorModel *monitor READ monitor CONSTANT)
    Q_PROPERTY(DuplicateFilesModel *duplicateFiles READ duplicateFiles CONSTANT)
    Q_PROPERTY(OnboardingModel *onboarding READ onboarding CONSTANT)

public:
    // Any of them may be null (tests); a page given a null input shows its empty state.
    struct Models
    {
        AppSettings *settings = nullptr;
        ScanController *scanController = nullptr;
        CleanController *cleanController = nullptr;
        HistoryModel *historyModel = nullptr;
        ResultsPageState *resultsState = nullptr;
        MonitorModel *monitor = nullptr;
        DuplicateFilesModel *duplicateFiles = nullptr;
        OnboardingModel *onboarding = nullptr;
    };

    explicit PageContext(const Models &models, QObject *parent = nullptr) : QObject(parent), m_models(models) { }

    AppSettings *settings() const { return m_models.settings; }
    ScanController *scanController() const { return m_models.scanController; }
    CleanController *cleanController() const { return m_models.cleanController; }
    HistoryModel *historyModel() const { return m_models.historyModel; }
    ResultsPageState *resultsState() const { return m_models.resultsState; }
    MonitorModel *monitor() const { return m_models.monitor; }
    DuplicateFilesModel *duplicateFiles() const { return m_models.duplicateFiles; }
    OnboardingModel *onboarding() const { return m_models.onboarding; }

private:
    const Models m_models;
};
