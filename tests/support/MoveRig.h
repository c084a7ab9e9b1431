#pragma once

// The clean controller of a history in a folder of its own, for tests of pages that move
// files: it hands out journaled moves and shows what reached the history. Declare it before
// the page models that use its moves, so that it goes after them.

#include "support/JunkModels.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

struct MoveRig
{
    MoveRig()
    {
        junk.historyFileURL = folder.filePath(QStringLiteral("operations.json"));
        models = std::make_unique<JunkModels>(junk);
    }

    // A move begun through the clean controller; the test fails without one.
    JournaledMove begin()
    {
        auto move = models->clean.beginJournaledMove();
        EXPECT_TRUE(move) << (move ? std::string() : move.error().toStdString());
        return *move;
    }
    // The operations the history holds, as it orders them.
    const QList<CleanOperation> &recorded() const { return models->history.operations(); }
    // Oldest first.
    QList<CleanOperation> inOrder() const
    {
        QList<CleanOperation> out = recorded();
        std::reverse(out.begin(), out.end());
        return out;
    }
    std::optional<CleanOperation> recorded(const QUuid &id) const { return models->history.storedOperation(id); }
    QStringList journals() const { return QDir(folder.path()).entryList({QStringLiteral("*.journal")}, QDir::Files); }

    QTemporaryDir folder;
    JunkEnvironment junk = JunkEnvironment::standard();
    std::unique_ptr<JunkModels> models;
};
