#pragma once

#include "Platform/FileStat.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <functional>

// What an application left under the user's Library folder, found by its bundle identifier
// at eleven fixed places (never by pattern).
struct AppLeftover
{
    QUuid id; // new with every search
    QString path;
    qint64 bytes = 0; // allocated size, always above 0
    QString kind;     // the target's label, a text key
    bool selected = false;
    FileStat::Identity identity; // as found (not followed), checked again before it moves

    bool operator==(const AppLeftover &) const = default;
};

// Blocking (folder walks): run it off the main thread.
namespace AppLeftovers {

struct Target
{
    const char *folder; // below the home folder
    const char *suffix; // after the identifier
    const char *kind;   // label, a text key
};

// The places searched, in order.
const std::array<Target, 11> &targets();

// Whether an identifier can stand as one path component: not empty, not "." or "..", and
// without "/" or NUL.
bool isUsableIdentifier(const QString &bundleID);

// The leftovers of the application with this identifier under `home`, largest first (equal
// sizes in target order), all unticked. Each place is examined without following a link:
// a link (at the place or in a folder on the way below the home folder) is never offered or
// sized; a folder counts the allocated bytes of its files, anything else its own; empty
// ones are not offered. Nothing for an unusable identifier. `isCancelled` (may be empty)
// stops the search with an empty result.
QList<AppLeftover> find(const QString &home, const QString &bundleID, const std::function<bool()> &isCancelled = {});

// The sum of the ticked rows' sizes (saturating).
qint64 selectedBytes(const QList<AppLeftover> &leftovers);

} // namespace AppLeftovers
