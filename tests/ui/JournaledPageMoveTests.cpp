// The write-ahead start that the pages moving files themselves (uninstaller, Mail attachments,
// device backups) go through: the move gets a live journal, and a move that does not start,
// or may not start, leaves no journal behind.

#include "ViewModels/CleanController.h"

#include "Services/CleanJournal.h"
#include "support/JunkModels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct JournaledStartRig
{
    JournaledStartRig()
    {
        junk.historyFileURL = history.filePath(QStringLiteral("operations.json"));
        models = std::make_unique<JunkModels>(junk);
    }
    QStringList journals() const { return QDir(history.path()).entryList({QStringLiteral("*.journal")}, QDir::Files); }

    QTemporaryDir history;
    JunkEnvironment junk = JunkEnvironment::standard();
    std::unique_ptr<JunkModels> models;
};

} // namespace

TEST(JournaledPageMove, TheMoveStartsWithALiveJournalAndARefusedStartLeavesNone)
{
    JournaledStartRig rig;
    int refusals = 0;
    const auto refuse = [&](const QString &) { ++refusals; };

    // Started: the journal the move gets is begun, on disk and writable, and stays for the move.
    std::shared_ptr<CleanJournal> handed;
    const bool started =
        CleanController::startJournaledMove(&rig.models->clean, refuse,
                                            [&](const CleanController::JournaledMove &move) {
                                                handed = move.journal;
                                                EXPECT_TRUE(move.journal);
                                                if (move.journal) {
                                                    EXPECT_TRUE(QFileInfo::exists(move.journal->path()));
                                                    EXPECT_FALSE(move.journal->writeError());
                                                    EXPECT_EQ(move.journal->intend(CleanRecord()), std::nullopt);
                                                }
                                                return true;
                                            });
    EXPECT_TRUE(started);
    ASSERT_TRUE(handed);
    EXPECT_EQ(rig.journals().size(), 1) << "the page settles it once the move ends";
    handed->discard();
    handed.reset();

    // Not started (the page refused: running, busy, nothing to move): no journal file.
    EXPECT_FALSE(CleanController::startJournaledMove(&rig.models->clean, refuse,
                                                     [](const CleanController::JournaledMove &) { return false; }));
    EXPECT_TRUE(rig.journals().isEmpty());
    EXPECT_EQ(refusals, 0);

    // May not start (no journal can be written where the history lives): refused, not begun.
    const QString blocked = rig.history.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    JunkEnvironment unwritable = rig.junk;
    unwritable.historyFileURL = blocked + QStringLiteral("/operations.json");
    JunkModels elsewhere(unwritable);
    bool ran = false;
    EXPECT_FALSE(
        CleanController::startJournaledMove(&elsewhere.clean, refuse, [&](const CleanController::JournaledMove &) {
            ran = true;
            return true;
        }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(rig.journals().isEmpty());
}
