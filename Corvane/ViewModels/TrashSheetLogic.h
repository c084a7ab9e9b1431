#pragma once

#include "Services/UninstallAuthorizationClient.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The authorization sheet's tables: size, step strip, headline, per-entry results, texts and
// buttons by stage and phase. Everything is derived from the session and the phase; the
// sheet keeps no state but whether its diagnostics are open.
namespace TrashSheet {

enum class Stage { review, running, completed, partial, failed, cancelled };
using Phase = UninstallAuthorizationPhase;

// One entry of the session as the sheet reads it.
struct Entry
{
    QString path;
    qint64 bytes = 0;
    bool isDirectory = false;
    QString name; // as the user knows it; empty: the path's last component

    QString shownName() const;

    bool operator==(const Entry &) const = default;
};

struct Session
{
    QList<Entry> items;
    Stage stage = Stage::review;
    QSet<QString> removedPaths;
    QHash<QString, QString> failures; // path → failure text
    QString diagnostic;               // empty when absent
    bool outcomeUnknown = false;

    bool operator==(const Session &) const = default;
};

// Width and height from the page's size; `session` null means no session.
QSizeF preferredSize(QSizeF viewport, const Session *session);
// 0 to 3: steps before it are done, it is current.
int currentStep(Stage stage, Phase phase, bool outcomeUnknown);

struct Heading
{
    QString headline;
    QString explanation;
    QString symbol;
    QString tint; // "accent", "green", "orange" or "secondary"
};
Heading heading(const Session &session, Phase phase);

struct ItemResult
{
    QString text;
    QString tint; // "green", "orange" or "secondary"
};
ItemResult itemResult(const Session &session, const QString &path);
// By the name's last extension ("shippingbox" for an application bundle).
QString entrySymbol(const QString &name, bool isDirectory);

QString diagnosticsText(const Session &session);
bool showsDiagnostics(const Session &session);

QString footnote(Stage stage, Phase phase);
// The text of the running panel; empty outside `running`.
QString runningText(Stage stage, Phase phase);

// What the sheet shows besides the header, steps, list, footnote and buttons.
struct Parts
{
    bool runningPanel = false;
    // "批准辅助服务" in the running panel: the daemon waits for the administrator to let it run.
    bool approveHelper = false;
    bool summary = false;
    bool reviewWarning = false;
    bool completionNote = false;
};
Parts parts(Stage stage, Phase phase);

// The button row.
enum class ButtonRow {
    review,        // 取消 … 授权并删除 N 项
    cancelRun,     // … 取消本次操作
    deleting,      // … 正在彻底删除…
    revealAndDone, // 在 Finder 中显示 … 完成
    done,          // … 完成
};
ButtonRow buttonRow(Stage stage, Phase phase);
// The exit command cancels the run in these phases (and dismisses when nothing runs).
bool cancellablePhase(Phase phase);

// "授权后删除这 %lld 项？" and the like, filled.
QString primaryTitle(qsizetype count);
// The list's head line: "%lld 项 · <bytes>".
QString listTotal(const Session &session);
qint64 removedBytes(const Session &session);
// The entries not removed, in order (what "在 Finder 中显示" selects).
QStringList remainingPaths(const Session &session);

} // namespace TrashSheet
