#pragma once

#include <QString>
#include <QStringList>

// The duplicates page's decisions and texts, kept apart from QML so tables of cases can test
// them: what the scan row, the state card and the selection bar show in each situation, how
// the compare-folder list changes, the unlock sheet's steps and the timeline line's look.
namespace DuplicatePage {

// The search's phase as the page sees it (the model's Phase, in the same order).
enum class Phase { idle, scanning, finished, failed };

// The scan-control row at the foot of the folder card.
struct ScanRow
{
    QString symbol;
    QString title;       // localized
    QString subtitle;    // localized and filled
    QString buttonTitle; // localized; empty while scanning (the row shows the cancel button)
    bool scanning = false;
    bool canStart = false;

    bool operator==(const ScanRow &) const = default;
};
ScanRow scanRow(Phase phase, qsizetype rootCount);

// What the result area shows.
enum class ResultArea { stateCard, groupList, failure };
ResultArea resultArea(Phase phase, bool hasItems);

// The card shown when there is no list: idle, scanning, or a search that found nothing.
struct StateCard
{
    QString label; // localized
    QString symbol;
    QString description; // localized
    bool showsProgress = false;

    bool operator==(const StateCard &) const = default;
};
StateCard stateCard(Phase phase);

// The selection bar along the bottom edge.
struct SelectionBar
{
    QString summary; // "已选 %lld 个", localized and filled
    QString bytes;   // byte-count text of the selected copies
    bool selectAllEnabled = false;
    bool clearEnabled = false;
    QString cleanTitle; // localized
    bool cleanEnabled = false;

    bool operator==(const SelectionBar &) const = default;
};
SelectionBar selectionBar(qsizetype selectedCount, qint64 selectedBytes, bool hasItems, bool hasSelection,
                          bool isCleaning);

// "%lld 个副本 · %@" for one group.
QString groupSubtitle(qsizetype copyCount, qint64 totalBytes);

// The compare-folder list after adding the chosen folders: chosen paths that are not listed
// yet (exact text) are appended in the order given; chosen paths are not compared with each
// other. Chosen paths lose a trailing slash (the root stays "/").
QStringList addingFolders(const QStringList &current, const QStringList &chosen);
// The list without every entry equal to `path`.
QStringList removingFolder(const QStringList &current, const QString &path);

// The last path component, and the path without it ("/" for a file in the root).
QString fileName(const QString &path);
QString folderOf(const QString &path);

// --- The protected-copy unlock sheet

// Upper-cased (full Unicode case mapping), untrimmed, the typed word must read "CLEAN".
bool phraseMatches(const QString &phrase);

struct UnlockInput
{
    qsizetype selectedCount = 0;
    bool keeperConfirmed = false;
    bool duplicateConfirmed = false;
    QString phrase;
};

// The most copies one protected clean takes.
inline constexpr int unlockLimit = 20;

bool canConfirmUnlock(const UnlockInput &input);

struct UnlockStep
{
    bool done = false;
    bool active = false;
    bool controlEnabled = true;
};
// Steps 1 to 4; any other number gives a step that is neither done nor active.
UnlockStep unlockStep(int step, const UnlockInput &input);

// --- The timeline line joining the unlock sheet's steps

struct ConnectorLook
{
    double trackWidth = 0;
    double fillWidth = 0;
    double fillOpacity = 0;
};
ConnectorLook connectorLook(bool done, bool active, bool classic);

} // namespace DuplicatePage
