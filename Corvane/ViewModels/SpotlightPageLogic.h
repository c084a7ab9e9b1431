#pragma once

#include "Models/SpotlightIndexError.h"
#include "ViewModels/SpotlightCleanupModel.h"

#include <QString>

#include <optional>

// The Spotlight page's decisions and texts, apart from QML so tables of cases can test them:
// the index card's headline, symbol, tint, note and primary button, the health pill, the size
// figure, and the cache section's texts.
namespace SpotlightPage {

// Colours by meaning; the page maps them to the skin's palette.
enum class Tone { accent, red, orange, green, secondary };

// What the index card reads of its model at one moment.
struct IndexState
{
    bool isReadingSize = false;
    bool isManagingHelper = false;
    bool isRebuilding = false;
    bool hasError = false; // indexErrorMessage is present
    SpotlightCleanupModel::Operation operation = SpotlightCleanupModel::Operation::read;
    SpotlightCleanupModel::Prompt prompt = SpotlightCleanupModel::Prompt::none;
    bool isStale = false;
    bool hasSize = false;

    bool isBusy() const { return isReadingSize || isManagingHelper || isRebuilding; }
};

IndexState indexState(const SpotlightCleanupModel &model);

QString headline(const IndexState &state);
QString statusSymbol(const IndexState &state);
Tone statusTone(const IndexState &state);
// The note under the headline; the error message itself when it is the one to show.
QString statusNote(const IndexState &state, const QString &errorMessage);
QString primaryTitle(const IndexState &state);

// What the primary button does: the next step the prompt names.
enum class PrimaryAction { read, enableHelper, repairHelper };
PrimaryAction primaryAction(SpotlightCleanupModel::Prompt prompt);

struct Health
{
    QString title;
    Tone dot;
};
Health health(SpotlightIndexHealthState state);

// "—" without a size, else the size as a byte count.
QString sizeText(const std::optional<qint64> &bytes);
// Ten characters or more take the smaller figure.
bool sizeTextIsLong(const QString &text);

// The cache section.
struct CacheState
{
    bool isScanning = false;
    bool isCleaning = false;
    bool hasScanned = false;
    int entryCount = 0;
    int selectedCount = 0;
};
QString readButtonTitle(const CacheState &state);
// Below the section header while the list is empty.
QString emptyText(const CacheState &state);
bool cleanEnabled(const CacheState &state);

} // namespace SpotlightPage
