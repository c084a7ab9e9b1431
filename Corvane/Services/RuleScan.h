#pragma once

#include "Models/RuleCatalog.h"
#include "Services/DeveloperCachePolicy.h"
#include "Services/PathProtector.h"
#include "Services/ScanTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FolderSizePool;

// One rule of the rule table turned into junk items: the rule's patterns are expanded, every
// place passes the safety and ownership checks, and what survives is measured by allocated
// size. Reached as ScanEngine::scanRule and ScanEngine::includedURLs.
//
// An include pattern ending in "/" ("~/.config/chromium/*/GPUCache/") names folders that are
// rebuilt as a whole: each is one item, and a place it reaches that is missing or is no folder
// is passed over without a warning, where any other literal place that is missing warns.
namespace RuleScan {

// The folder sizing of one scan's rule scans: a pool of threads of its own, kept from rule
// to rule. Looking ahead, it sizes the folders later rules are likely to measure while
// earlier rules run; a rule asks for its own folders first and replays their walks in
// candidate order, so the hooks see exactly what they would see without it.
class Sizing
{
public:
    // `threads` 0 takes the processor count, at most 8.
    explicit Sizing(int threads = 0);
    ~Sizing(); // stops what is still being sized
    Sizing(const Sizing &) = delete;
    Sizing &operator=(const Sizing &) = delete;

    // Checks the rules' candidates on a thread of its own (without developer vetoes, which
    // are taken when a rule runs) and queues their folders in rule order. The protector
    // must outlive the sizing.
    void lookAhead(const QList<ScanRule> &rules, const PathProtector &protector, const QString &home);
    // The index, in the rules given to `lookAhead`, of the rule about to be scanned.
    void startRule(qsizetype index);
    qsizetype currentRule() const;

    FolderSizePool &pool();

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

// The rule's include patterns as this home reads them: each pattern below "~/Downloads" is
// followed by the same pattern below the download folder the home's user-dirs configures,
// when that has another name.
QStringList includedPatterns(const ScanRule &rule, const QString &home);

// The rule's candidate places: every expansion of every included pattern, in order, keeping
// the first of the places that standardise to the same path (as expanded, not standardised).
QStringList includedURLs(const ScanRule &rule, const QString &home);

// Scans one rule synchronously and never throws; the hooks run on the calling thread only,
// while the rule's folders are sized on a few threads of the scan's own (those of `sizing`
// when given). `hooks.isCancelled`
// is polled before every candidate and inside folder walks; `hooks.visit` is told about every
// candidate and every entry the walks meet. The developer activity is gathered lazily (at most
// once) unless given. `startTime` is the moment ages are measured from (now by default).
ScanOutcome scanRule(const ScanRule &rule, const PathProtector &protector, const QString &home, const ScanHooks &hooks,
                     const std::optional<DeveloperCachePolicy::Activity> &activity = std::nullopt,
                     const std::optional<QDateTime> &startTime = std::nullopt, Sizing *sizing = nullptr);

} // namespace RuleScan
