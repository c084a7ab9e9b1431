/*
 * Tests the status line of a skinned console: the functions that format its texts, the model that
 * chooses which text to show, and the table that maps symbol names to icon files. The model is fed
 * through setters with variant maps and a clock, and the tests read back its status, text and rule
 * log. A running scan comes before an operation summary, and a summary before the skin's idle
 * word. Time passes for the model only when a test moves the clock and then calls tick().
 */
#include "Skin/ConsoleStatusModel.h"
#include "Skin/SkinTexts.h"
#include "Skin/SymbolTable.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// The completed count covers finished rules and the title names the one running now, so rule 3
// runs with a count of 2.
QVariantMap progress(qint64 completed, qint64 total, const QString &title)
{
    return {{QStringLiteral("completedRules"), completed},
            {QStringLiteral("totalRules"), total},
            {QStringLiteral("currentRuleTitle"), title}};
}

// The id tells operations apart: passing the same one twice shows no new summary.
QVariantMap operation(const QString &id, qint64 bytes, qint64 trashed, qint64 restored)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("bytes"), bytes},
            {QStringLiteral("trashedCount"), trashed},
            {QStringLiteral("restoredCount"), restored}};
}

// A model driven by a clock the test moves by hand.
struct StatusFixture
{
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0));
    ConsoleStatusModel model;

    StatusFixture()
    {
        // The lambda reads the member through this, so a test advances the model's time by
        // assigning to now.
        model.setClock([this] { return now; });
        // This skin's idle word is NOMINAL, which the tests expect once the model is ready.
        model.setSkin(QStringLiteral("eva"));
    }

    // A scan starts (no title yet), then the rules 1…count run one after another.
    void startScan()
    {
        // Scanning must be switched on first, because progress that arrives outside a scan records
        // no rules.
        model.setScanning(true);
        model.setProgress(progress(0, 40, QString()));
    }
    void runRules(int from, int to)
    {
        // Each new title finishes the one before it. Ranges must join up: runRules(10, 12) after
        // runRules(1, 9) finishes rule 9 with its first step.
        for (int i = from; i <= to; ++i)
            model.setProgress(progress(i - 1, 40, QStringLiteral("rule %1").arg(i)));
    }
};
} // namespace

TEST(ConsoleStatusTexts, ScanStatus)
{
    using SkinTexts::scanStatusText;
    // 3 of 12 is 25%, and an empty title is replaced by the word SCANNING.
    EXPECT_EQ(scanStatusText(SkinTexts::ScanProgressView{3, 12, {}}), QStringLiteral("SCAN 3/12 · SCANNING 25%"));
    EXPECT_EQ(scanStatusText(SkinTexts::ScanProgressView{0, 40, {}}), QStringLiteral("SCAN 0/40 · SCANNING 0%"));
    // No progress at all reads like 0 of 0.
    EXPECT_EQ(scanStatusText(std::nullopt), QStringLiteral("SCAN 0/0 · SCANNING 0%"));
    EXPECT_EQ(scanStatusText(SkinTexts::ScanProgressView{1, 8, QStringLiteral("npm cache")}),
              QStringLiteral("SCAN 1/8 · npm cache 13%")); // 12.5 rounds away from zero
    // A total of zero gives 0% instead of a division by zero, while the completed count is still
    // shown as it came.
    EXPECT_EQ(scanStatusText(SkinTexts::ScanProgressView{5, 0, {}}), QStringLiteral("SCAN 5/0 · SCANNING 0%"));
    // Large counts appear without grouping separators.
    EXPECT_EQ(scanStatusText(SkinTexts::ScanProgressView{12345, 12345, {}}),
              QStringLiteral("SCAN 12345/12345 · SCANNING 100%"));
}

TEST(ConsoleStatusTexts, OperationSummary)
{
    using SkinTexts::operationSummary;
    // Sizes go in steps of 1000, so 1'500'000 bytes read 1.5M and 12'000 read 12K.
    EXPECT_EQ(operationSummary(1'500'000, 3, 0), QStringLiteral("OP TRASH 3 · 1.5M"));
    EXPECT_EQ(operationSummary(12'000, 0, 2), QStringLiteral("OP RESTORE 2 · 12K"));
    EXPECT_EQ(operationSummary(0, 0, 0), QStringLiteral("OP DONE · 0B"));
    // With both counts set, the trashed one is shown and the restored one left out. A negative
    // size reads as 0B.
    EXPECT_EQ(operationSummary(-50, 1, 1), QStringLiteral("OP TRASH 1 · 0B"));
}

TEST(ConsoleStatusTexts, CodesLinesAndLabels)
{
    EXPECT_EQ(SkinTexts::moduleCode(SidebarSection::history), QStringLiteral("OP.LOG"));
    EXPECT_EQ(SkinTexts::moduleCode(SidebarSection::iphoneBackups), QStringLiteral("IPHONE.BACKUP"));
    // A section added to the enum without a code of its own fails here.
    for (SidebarSection s : allCases<SidebarSection>())
        EXPECT_FALSE(SkinTexts::moduleCode(s).isEmpty());
    EXPECT_EQ(SkinTexts::scanLogLine(1, QStringLiteral("Xcode")), QStringLiteral("01  > Xcode"));
    // Titles are data and not format strings, so percent signs must come through unchanged.
    EXPECT_EQ(SkinTexts::scanLogLine(10, QStringLiteral("%d %@")), QStringLiteral("10  > %d %@"));
    EXPECT_EQ(SkinTexts::runningRuleLine(QStringLiteral("npm")), QStringLiteral(">   npm  [RUNNING]"));
    // Only the part before the first dot is kept; a name without a dot stays whole, and an empty
    // one becomes localhost.
    EXPECT_EQ(SkinTexts::hostLabel(QStringLiteral("studio.local.lan")), QStringLiteral("studio"));
    EXPECT_EQ(SkinTexts::hostLabel(QStringLiteral("studio")), QStringLiteral("studio"));
    EXPECT_EQ(SkinTexts::hostLabel(QString()), QStringLiteral("localhost"));
    const QString clock = SkinTexts::clockText(QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7)), QLocale::c());
    // Only minutes and seconds are checked, which leaves the form of the hour open.
    EXPECT_TRUE(clock.contains(QStringLiteral("05:07")) || clock.contains(QStringLiteral("5:07")))
        << clock.toStdString();
}

TEST(ConsoleStatusTexts, Risk)
{
    // The classic skin has Chinese captions, while the other skins tried here use bracketed
    // English codes. The tooltip does not depend on the skin.
    EXPECT_EQ(SkinTexts::riskCaption(Risk::caution, AppSkin::classic), QString::fromUtf8("注意"));
    EXPECT_EQ(SkinTexts::riskCaption(Risk::caution, AppSkin::steam), QStringLiteral("[REVIEW]"));
    EXPECT_EQ(SkinTexts::riskCaption(Risk::safe, AppSkin::eva), QStringLiteral("[SAFE]"));
    EXPECT_EQ(SkinTexts::riskCaption(Risk::danger, AppSkin::cyberpunk), QStringLiteral("[RISK]"));
    EXPECT_EQ(SkinTexts::riskTooltip(Risk::danger), QString::fromUtf8("可能包含你的数据，默认不勾选，请逐项确认。"));
}

TEST(ConsoleStatusModel, KeepsTheTenLatestFinishedRules)
{
    StatusFixture f;
    f.startScan();
    EXPECT_TRUE(f.model.completedRules().isEmpty());
    f.runRules(1, 9); // rule 9 is running, 8 are done
    EXPECT_EQ(f.model.completedRules().size(), 8);
    // The short list holds the last two finished rules, oldest first.
    EXPECT_EQ(f.model.recentRules(), (QStringList{QStringLiteral("rule 7"), QStringLiteral("rule 8")}));

    f.runRules(10, 12); // 11 done, rule 12 running
    const QStringList rules = f.model.completedRules();
    ASSERT_EQ(rules.size(), 10);
    // Eleven rules are done but ten are kept, so rule 1 has dropped out.
    EXPECT_EQ(rules.first(), QStringLiteral("rule 2"));
    const QStringList log = f.model.logLines();
    // The number is the position in the kept list and not the rule's own, so rule 2 stands at 01.
    EXPECT_EQ(log.first(), QStringLiteral("01  > rule 2"));
    EXPECT_EQ(log.last(), QStringLiteral("10  > rule 11"));
    EXPECT_EQ(f.model.runningLine(), QStringLiteral(">   rule 12  [RUNNING]"));
    // 11 of 40 is 27.5%, which rounds up to 28.
    EXPECT_EQ(f.model.statusText(), QStringLiteral("SCAN 11/40 · rule 12 28%"));
}

// A rule counts as finished when, during a scan, a title that was not empty gives way to something
// else. The steps below take away one part of that condition at a time, then meet it by dropping
// the progress altogether.
TEST(ConsoleStatusModel, WhatDoesNotCountAsAFinishedRule)
{
    StatusFixture f;
    // Outside a scan nothing is recorded.
    f.model.setProgress(progress(0, 4, QStringLiteral("a")));
    f.model.setProgress(progress(1, 4, QStringLiteral("b")));
    f.model.setProgress(progress(1, 4, QString()));
    EXPECT_TRUE(f.model.completedRules().isEmpty());
    // From an empty title, or to the same title again, nothing is added.
    f.model.setScanning(true);
    f.model.setProgress(progress(0, 4, QStringLiteral("c")));
    f.model.setProgress(progress(0, 4, QStringLiteral("c")));
    EXPECT_TRUE(f.model.completedRules().isEmpty());
    // Losing the progress while scanning finishes the rule that was running.
    f.model.setProgress(QVariant());
    EXPECT_EQ(f.model.completedRules(), QStringList{QStringLiteral("c")});
    // The end of the scan empties the list; the next scan starts afresh.
    f.model.setScanning(false);
    EXPECT_TRUE(f.model.completedRules().isEmpty());
    EXPECT_EQ(f.model.status(), ConsoleStatusModel::Ready);
    EXPECT_EQ(f.model.statusText(), QStringLiteral("NOMINAL"));
}

TEST(ConsoleStatusModel, ScanningWithoutProgress)
{
    StatusFixture f;
    // The scan flag alone is enough for the scanning status. Without progress there is no title,
    // and so no running line.
    f.model.setScanning(true);
    EXPECT_EQ(f.model.status(), ConsoleStatusModel::Scanning);
    EXPECT_EQ(f.model.statusText(), QStringLiteral("SCAN 0/0 · SCANNING 0%"));
    EXPECT_TRUE(f.model.runningLine().isEmpty());
}

TEST(ConsoleStatusModel, OperationSummaryLastsUntilTheFirstTickAfterEightSeconds)
{
    StatusFixture f;
    f.model.setLastOperation(operation(QStringLiteral("op-1"), 1'500'000, 3, 0));
    EXPECT_EQ(f.model.status(), ConsoleStatusModel::Summary);
    EXPECT_EQ(f.model.statusText(), QStringLiteral("OP TRASH 3 · 1.5M"));

    // After 7 s a tick keeps the summary. At exactly 8 s the next tick ends it, so the limit
    // itself already counts as over.
    f.now = f.now.addSecs(7);
    f.model.tick();
    EXPECT_EQ(f.model.status(), ConsoleStatusModel::Summary);
    f.now = f.now.addSecs(1);
    f.model.tick();
    EXPECT_EQ(f.model.status(), ConsoleStatusModel::Ready);
    EXPECT_EQ(f.model.cleanSummary(), QStringLiteral("OP TRASH 3 · 1.5M")); // outdated, not cleared

    // The same operation again changes nothing; a new one restarts the 8 s.
    f.model.setLastOperation(operation(QStringLiteral("op-1"), 1'500'000, 3, 0));
    EXPECT_EQ(f.model.status(), ConsoleStatusModel::Ready);
    // Neither trashed nor restored items, so the summary reads DONE.
    f.model.setLastOperation(operation(QStringLiteral("op-2"), 0, 0, 0));
    EXPECT_EQ(f.model.statusText(), QStringLiteral("OP DONE · 0B"));
    // A scan hides the summary.
    f.model.setScanning(true);
    EXPECT_EQ(f.model.status(), ConsoleStatusModel::Scanning);
    // None as the last operation shows nothing new.
    f.model.setScanning(false);
    // The clock has not moved since op-2, so its summary is still within the 8 s and shows again
    // once the scan is off. A null operation does not clear it.
    f.model.setLastOperation(QVariant());
    EXPECT_EQ(f.model.statusText(), QStringLiteral("OP DONE · 0B"));
}

// Values set between classBegin() and componentComplete() are the starting state and not changes.
// A title present from the start finishes no rule, and an operation present from the start shows
// no summary.
TEST(ConsoleStatusModel, StartingValuesTriggerNoReaction)
{
    QDateTime now(QDate(2024, 5, 1), QTime(10, 0, 0));
    ConsoleStatusModel model;
    model.setClock([&] { return now; });
    model.classBegin();
    model.setScanning(true);
    model.setProgress(progress(1, 4, QStringLiteral("a")));
    model.setLastOperation(operation(QStringLiteral("op"), 10, 1, 0));
    model.componentComplete();
    EXPECT_TRUE(model.completedRules().isEmpty());
    EXPECT_EQ(model.status(), ConsoleStatusModel::Scanning);
    // The scan would hide a summary, so it has to end before Ready can prove that none was
    // started.
    model.setScanning(false);
    EXPECT_EQ(model.status(), ConsoleStatusModel::Ready);
}

TEST(ConsoleStatusModel, SectionsAndSkins)
{
    ConsoleStatusModel model;
    EXPECT_EQ(model.moduleCode(), QStringLiteral("SYS.OVERVIEW"));
    model.setSection(QStringLiteral("history"));
    EXPECT_EQ(model.moduleCode(), QStringLiteral("OP.LOG"));
    // An empty section falls back to the overview code, the same as before any section was set.
    model.setSection(QString());
    EXPECT_EQ(model.moduleCode(), QStringLiteral("SYS.OVERVIEW"));
    const struct
    {
        const char *skin;
        const char *glyph;
        const char *word;
    } skins[] = {
        {"classic", "◤", "READY"},      {"cyberpunk", "◢", "ONLINE"},     {"eva", "◤", "NOMINAL"},
        {"industrial", "▣", "NOMINAL"}, {"precision", "◇", "CALIBRATED"}, {"steam", "◉", "PRESSURIZED"},
        {"resonance", "◈", "SYNCED"},
    };
    // The model has neither a scan nor an operation here, so its status text is the bare idle word
    // of each skin.
    for (const auto &s : skins) {
        model.setSkin(QString::fromLatin1(s.skin));
        EXPECT_EQ(model.skinGlyph(), QString::fromUtf8(s.glyph)) << s.skin;
        EXPECT_EQ(model.statusText(), QString::fromUtf8(s.word)) << s.skin;
    }
    model.setHostName(QStringLiteral("box.example.org"));
    EXPECT_EQ(model.hostLabel(), QStringLiteral("box"));
}

TEST(SymbolTable, EveryNameMapsToAShippedIcon)
{
    const QStringList names = SymbolTable::symbolNames();
    // Strictly less than the next name proves both the order and the absence of duplicates in one
    // pass.
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1], names[i]) << "table must stay sorted and unique";
    for (const QString &name : names) {
        const auto icon = SymbolTable::lookup(name);
        // Must stop the test on failure, because the next line dereferences the result.
        ASSERT_TRUE(icon.has_value()) << name.toStdString();
        EXPECT_TRUE(QFile::exists(SymbolTable::resourcePath(icon->icon))) << icon->icon.toStdString();
    }
    EXPECT_FALSE(SymbolTable::lookup(u"no.such.symbol").has_value());
    // For an unknown name lookup() returns nothing, whereas iconFor() still gives an icon, and its
    // file must exist too.
    EXPECT_TRUE(QFile::exists(SymbolTable::resourcePath(SymbolTable::iconFor(u"no.such.symbol").icon)));
}

TEST(SymbolTable, CoversTheSymbolsOfSectionsAndCategories)
{
    // Walking the whole enums makes a new section or category fail here until its symbol is in the
    // table.
    for (SidebarSection s : allCases<SidebarSection>())
        EXPECT_TRUE(SymbolTable::lookup(symbolName(s)).has_value()) << symbolName(s).toStdString();
    for (JunkCategory c : allCases<JunkCategory>())
        EXPECT_TRUE(SymbolTable::lookup(symbolName(c)).has_value()) << symbolName(c).toStdString();
    // Further names that must resolve, listed by hand rather than taken from the two enums.
    for (const char *name : {"lock.shield", "internaldrive", "exclamationmark.triangle.fill", "questionmark.circle"})
        EXPECT_TRUE(SymbolTable::lookup(QString::fromLatin1(name)).has_value()) << name;
}
