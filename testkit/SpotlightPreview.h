#pragma once

#include "ViewModels/SpotlightCleanupModel.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

// A Spotlight model over scripted outside calls, for pictures and QML tests: nothing reaches
// the system, every call answers at once. `state` chooses where the model starts:
//   "fresh"             nothing read yet, the daemon not registered
//   "ready"             the daemon ready, a size read, two caches listed, plocate enabled
//   "notRegistered"     the read refused without the daemon: the page offers to enable it
//   "awaitingApproval"  the daemon enabled but not started yet
//   "failed"            the last read through the daemon timed out, an earlier size shown
//   "noLocateTool"      no locate tool installed: no index and nothing to rebuild
//   "indexerRunning"    as "ready", but Tracker's miner runs: a clean leaves its cache
// Scripted answers: a read gives 1.2 GB while the daemon is ready and the state's refusal
// otherwise; enabling makes the daemon ready, disabling unregisters it; a rebuild is
// submitted; a clean moves every item it is given (but the Tracker cache while its miner runs).
class SpotlightPreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(SpotlightCleanupModel *model READ model NOTIFY changed)
    Q_PROPERTY(int readCount READ readCount NOTIFY counted)
    Q_PROPERTY(int manageCount READ manageCount NOTIFY counted)
    Q_PROPERTY(int rebuildCount READ rebuildCount NOTIFY counted)
    Q_PROPERTY(int cleanCount READ cleanCount NOTIFY counted)

public:
    explicit SpotlightPreview(QObject *parent = nullptr);
    ~SpotlightPreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    SpotlightCleanupModel *model() const { return m_model; }
    int readCount() const;
    int manageCount() const;
    int rebuildCount() const;
    int cleanCount() const;

    void classBegin() override { }
    void componentComplete() override;

    struct Script;

signals:
    void changed();
    void counted();

private:
    void rebuild();

    QString m_state = QStringLiteral("ready");
    bool m_complete = false;
    std::shared_ptr<Script> m_script;
    QPointer<SpotlightCleanupModel> m_model;
};
