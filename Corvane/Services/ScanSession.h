#pragma once

#include "Models/RuleCatalog.h"
#include "Models/ScanSettings.h"
#include "Foundation/CancellationToken.h"
#include "Services/ScanEngine.h"
#include "Services/ScanTypes.h"

#include <QList>
#include <QMetaType>
#include <QObject>

#include <memory>
#include <thread>

Q_DECLARE_METATYPE(ScanProgress)
Q_DECLARE_METATYPE(ScanReport)

// One running scan as seen from the thread that started it. The scan runs on its own worker
// thread; its events arrive here as queued signals, in order and without loss, while this
// object lives. Destroying the session stops the scan (the worker finishes at its next poll)
// and waits for the worker; events not yet delivered are dropped with it.
class ScanSession : public QObject
{
    Q_OBJECT

public:
    ScanSession(const ScanEngine &engine, QList<ScanRule> rules, ScanSettings settings,
                std::shared_ptr<CancellationToken> token, QObject *parent = nullptr);
    ~ScanSession() override;

    // Starts the worker (once). Signals connected before control returns to the event loop
    // receive every event.
    void start();

    // Stops the scan as if the consumer had gone away: the report still comes, marked cancelled.
    void stop();

    bool isFinished() const { return m_finished; }

signals:
    void progress(const ScanProgress &progress);
    void finished(const ScanReport &report);

protected:
    bool event(QEvent *event) override;

private:
    struct Shared;

    void deliver(const ScanEngine::Event &event);

    ScanEngine m_engine;
    QList<ScanRule> m_rules;
    ScanSettings m_settings;
    std::shared_ptr<CancellationToken> m_token;
    std::shared_ptr<Shared> m_shared;
    std::jthread m_worker;
    bool m_finished = false;
};
