#pragma once

#include "ViewModels/AIToolsModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <memory>

// An AI-tools model over a fixture home in a temporary folder, for pictures and QML tests:
// old caches and logs of all three tools, a Trash of its own, nothing running, no Claude
// desktop app. Nothing reaches the user's files. `state` chooses where the model starts:
//   "intro"     nothing scanned yet (a scan runs on the fixture)
//   "scanning"  a scan under way (a still: nothing runs)
//   "results"   the fixture scanned, the first unit focused
//   "notices"   as "results" with DeepSeek Harness running, two unreadable folders and a message
//   "empty"     a scan that found nothing
//   "confirm"   as "results" with two units ticked and the clean waiting for confirmation
// `claudeRunning` makes Claude's process appear right before the move (not at the re-check).
class AIToolsPreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(AIToolsModel *model READ model NOTIFY changed)
    Q_PROPERTY(QString home READ home NOTIFY changed)
    Q_PROPERTY(bool claudeRunning READ claudeRunning WRITE setClaudeRunning NOTIFY claudeRunningChanged)

public:
    explicit AIToolsPreview(QObject *parent = nullptr);
    ~AIToolsPreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    AIToolsModel *model() const { return m_model; }
    QString home() const;
    bool claudeRunning() const;
    void setClaudeRunning(bool running);

    void classBegin() override { }
    void componentComplete() override;

    // Whether an item of the fixture home exists (relative to the home).
    Q_INVOKABLE bool exists(const QString &relative) const;
    // Entries in the fixture Trash's files folder.
    Q_INVOKABLE int trashedCount() const;

    struct Activity;

signals:
    void changed();
    void claudeRunningChanged();

private:
    void rebuild();

    QString m_state = QStringLiteral("results");
    bool m_complete = false;
    std::unique_ptr<QTemporaryDir> m_folder; // text path: fixture
    std::shared_ptr<Activity> m_activity;
    QPointer<AIToolsModel> m_model;
};
