/*
 * Checks three building blocks of list pages: a model that moves from one set of records to the
 * next by key, a set of chosen ids, and a question waiting for an answer. The list cases write
 * records as short strings; entries() parses them into records and shown() reads them back through
 * the model's roles, so one table row holds both the input and the expected view. Spies on the
 * model's signals then tell how the move was made, not only where it ended. The selection and
 * confirmation cases each drive a single object through a fixed order of calls, and each call
 * starts from the state the one before it left.
 */
#include "ViewModels/RecordListModel.h"
#include "ViewModels/RecordSelection.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The key says which record a row is, and the other two fields are what can change while the row
// stays. The defaulted comparison covers all three, so comparing records() with the expected list
// also catches a stale size or mark.
struct Entry
{
    QString key;
    int size = 0;
    bool chosen = false;

    bool operator==(const Entry &) const = default;
};

// Custom roles start above Qt::UserRole to keep clear of Qt's own roles. The numbers are also what
// dataChanged carries in its role list, which the tests compare directly.
enum { KeyRole = Qt::UserRole + 1, SizeRole, ChosenRole };

// The first argument tells the list how to get a record's key, and the second gives each role its
// number, name and getter. The display role returns the same text as KeyRole and is expected to
// stay out of roleNames() and get().
std::unique_ptr<RecordList<Entry, QString>> makeList()
{
    return std::make_unique<RecordList<Entry, QString>>(
        [](const Entry &entry) { return entry.key; },
        QList<RecordRole<Entry>>{
            {Qt::DisplayRole, "display", [](const Entry &entry) { return entry.key; }},
            {KeyRole, "key", [](const Entry &entry) { return entry.key; }},
            {SizeRole, "size", [](const Entry &entry) { return entry.size; }},
            {ChosenRole, "chosen", [](const Entry &entry) { return entry.chosen; }},
        });
}

// "a b* c:5": keys in order; * marks chosen, :N a size (1 unless given).
QList<Entry> entries(const QString &text)
{
    QList<Entry> out;
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Entry entry;
        entry.size = 1;
        // The size is cut off before the star is looked for, so a word with both must put the star
        // first: "b*:3" gives key b, chosen, size 3. In "b:3*" the number would be "3*", which
        // toInt() turns into 0, and the mark would be lost.
        if (const qsizetype colon = word.indexOf(QLatin1Char(':')); colon >= 0) {
            entry.size = word.mid(colon + 1).toInt();
            word.truncate(colon);
        }
        if (word.endsWith(QLatin1Char('*'))) {
            entry.chosen = true;
            word.chop(1);
        }
        entry.key = word;
        out.append(entry);
    }
    return out;
}

// The inverse of entries(), but read through index() and data(), so it checks what a view would
// get and not the stored records. A size of 1 is left out and the star comes before the size,
// which is the form the expected strings must use.
QString shown(const QAbstractItemModel &model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        QString word = index.data(KeyRole).toString();
        if (index.data(ChosenRole).toBool())
            word += QLatin1Char('*');
        if (const int size = index.data(SizeRole).toInt(); size != 1)
            word += QLatin1Char(':') + QString::number(size);
        keys << word;
    }
    return keys.join(QLatin1Char(' '));
}

} // namespace

// Each row fills a fresh list with one content, moves it to another and counts the signals.
// Inserts, removes and changes are counted in runs of neighbouring rows, not in rows.
TEST(RecordList, MovesToANewContentByKeysWithTheFewestSignals)
{
    struct Case
    {
        const char *name;
        QString before;
        QString after;
        int inserts;
        int removes;
        int changes; // dataChanged runs
        int resets;
    };
    // For "a b c" to "x a c y", b goes in one remove, and x and y arrive at opposite ends in two
    // inserts. For "a b c d" to "a* d:3", b and c go as one run; a and d then stand side by side
    // but changed in different roles, so they make two changes. Where no row is kept, the kept
    // rows change order or a key repeats, a single reset is expected with no row signals.
    const Case cases[] = {
        {"same content", "a b c", "a b c", 0, 0, 0, 0},
        {"filled from empty", "", "a b c", 1, 0, 0, 0},
        {"emptied", "a b c", "", 0, 1, 0, 0},
        {"one removed in the middle", "a b c d", "a c d", 0, 1, 0, 0},
        {"two runs removed", "a b c d e f", "a d f", 0, 2, 0, 0},
        {"inserted at both ends", "b c", "a b c d", 2, 0, 0, 0},
        {"removed and inserted", "a b c", "x a c y", 2, 1, 0, 0},
        {"one changed", "a b c", "a b* c", 0, 0, 1, 0},
        {"neighbours changed alike are one run", "a b c d", "a b* c* d", 0, 0, 1, 0},
        {"neighbours changed in other roles are two runs", "a b c d", "a b* c:4 d", 0, 0, 2, 0},
        {"changed apart are two runs", "a b c d", "a* b c* d", 0, 0, 2, 0},
        {"changed while others go", "a b c d", "a* d:3", 0, 1, 2, 0},
        {"everything replaced", "a b", "x y z", 0, 0, 0, 1},
        {"kept rows in a new order", "a b c", "c b a", 0, 0, 0, 1},
        {"a key given twice", "a b", "a b b", 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto list = makeList();
        list->setRecords(entries(c.before));
        // The tester and the spies are attached after the first fill, so the counts cover only the
        // move to the new content. In fatal mode the tester aborts on a signal that does not fit
        // the model's rows.
        QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy inserted(list.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(list.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(list.get(), &QAbstractItemModel::modelReset);
        QSignalSpy counted(list.get(), &RecordListModel::countChanged);

        const QList<Entry> after = entries(c.after);
        list->setRecords(after);

        EXPECT_EQ(list->records(), after);
        EXPECT_EQ(shown(*list), entries(c.after).isEmpty() ? QString() : c.after);
        EXPECT_EQ(inserted.count(), c.inserts);
        EXPECT_EQ(removed.count(), c.removes);
        EXPECT_EQ(changed.count(), c.changes);
        EXPECT_EQ(reset.count(), c.resets);
        // The count is announced once for the whole move, not once per run: "a b c" to "x a c y"
        // takes three row signals but goes from 3 to 4 records with one countChanged. It stays
        // silent when the sizes are equal.
        EXPECT_EQ(counted.count(), entries(c.before).size() == after.size() ? 0 : 1);
        EXPECT_EQ(list->count(), after.size());
    }
}

// Rows 1 and 2 both change only in the chosen mark and share one signal; row 3 changes only in
// size and gets its own. Arguments 0, 1 and 2 of each recorded signal are the first index, the
// last index and the roles.
TEST(RecordList, AChangeNamesOnlyTheRowsAndRolesThatChanged)
{
    auto list = makeList();
    list->setRecords(entries("a b c d"));
    QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
    list->setRecords(entries("a b* c* d:7"));
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{ChosenRole});
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 3);
    EXPECT_EQ(changed.at(1).at(1).toModelIndex().row(), 3);
    EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(), QList<int>{SizeRole});
}

TEST(RecordList, GetNamesTheRolesAndRefusesBadRows)
{
    auto list = makeList();
    list->setRecords(entries("a b*:3"));
    // The whole map is compared, so an additional entry, such as one for the display role, would
    // fail here too.
    EXPECT_EQ(list->get(1), (QVariantMap{{QStringLiteral("key"), QStringLiteral("b")},
                                         {QStringLiteral("size"), 3},
                                         {QStringLiteral("chosen"), true}}));
    // With two records the valid rows are 0 and 1, so these are the first row past the end and the
    // one before the start. Both give an empty map.
    EXPECT_TRUE(list->get(2).isEmpty());
    EXPECT_TRUE(list->get(-1).isEmpty());
    EXPECT_EQ(list->data(list->index(0), Qt::DisplayRole), QStringLiteral("a"));
    EXPECT_FALSE(list->roleNames().contains(Qt::DisplayRole));
    EXPECT_EQ(list->roleNames().value(SizeRole), QByteArray("size"));
    EXPECT_EQ(list->rows().indexOf(QStringLiteral("b")), 1);
    EXPECT_EQ(list->rows().find(QStringLiteral("z")), nullptr);
}

TEST(SelectionSet, ChangesAnswerWhetherTheSetChanged)
{
    struct Item
    {
        QUuid id;
        qint64 bytes;
    };
    // The last item holds the largest qint64, so adding the other items' 30 bytes to it would
    // overflow. The total is expected to stop at that maximum instead.
    const QList<Item> items{{QUuid::createUuid(), 10},
                            {QUuid::createUuid(), 20},
                            {QUuid::createUuid(), std::numeric_limits<qint64>::max()}};
    const auto id = [](const Item &item) { return item.id; };
    const auto bytes = [](const Item &item) { return item.bytes; };
    const QUuid stranger = QUuid::createUuid();

    SelectionSet set;
    struct Step
    {
        const char *name;
        std::function<bool(SelectionSet &)> change;
        bool changes;
        QSet<QUuid> after;
        SelectionSet::Totals totals;
    };
    // The order of the steps matters, since all of them work on the one set. Selecting the
    // stranger changes the ids but leaves the totals at {1, 10}, because totals are taken over the
    // records given; the retain step then has exactly that id to drop, and a second retain has
    // nothing left to do.
    const QList<Step> steps{
        {"select one", [&](SelectionSet &s) { return s.select(items[0].id); }, true, {items[0].id}, {1, 10}},
        {"select it again", [&](SelectionSet &s) { return s.select(items[0].id); }, false, {items[0].id}, {1, 10}},
        {"toggle another on",
         [&](SelectionSet &s) { return s.toggle(items[1].id); },
         true,
         {items[0].id, items[1].id},
         {2, 30}},
        {"toggle it off", [&](SelectionSet &s) { return s.toggle(items[1].id); }, true, {items[0].id}, {1, 10}},
        {"deselect one not chosen",
         [&](SelectionSet &s) { return s.deselect(items[1].id); },
         false,
         {items[0].id},
         {1, 10}},
        {"an id of no record counts nothing",
         [&](SelectionSet &s) { return s.select(stranger); },
         true,
         {items[0].id, stranger},
         {1, 10}},
        {"retain the existing", [&](SelectionSet &s) { return s.retain(items, id); }, true, {items[0].id}, {1, 10}},
        {"retain again", [&](SelectionSet &s) { return s.retain(items, id); }, false, {items[0].id}, {1, 10}},
        {"all, bytes saturate",
         [&](SelectionSet &s) { return s.selectAll(items, id); },
         true,
         {items[0].id, items[1].id, items[2].id},
         {3, std::numeric_limits<qint64>::max()}},
        {"all again",
         [&](SelectionSet &s) { return s.selectAll(items, id); },
         false,
         {items[0].id, items[1].id, items[2].id},
         {3, std::numeric_limits<qint64>::max()}},
        {"none", [&](SelectionSet &s) { return s.clear(); }, true, {}, {0, 0}},
        {"none again", [&](SelectionSet &s) { return s.clear(); }, false, {}, {0, 0}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.change(set), step.changes);
        EXPECT_EQ(set.ids(), step.after);
        EXPECT_EQ(set.totals(items, id, bytes), step.totals);
    }
    // The steps above leave the set empty. The last item is selected before the first so that an
    // answer in the order of choosing would differ from the records' order.
    set.select(items[2].id);
    set.select(items[0].id);
    const QList<Item> chosen = set.chosen(items, id);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].id, items[0].id); // in the records' order
    EXPECT_EQ(chosen[1].id, items[2].id);
}

// A request is refused when it has no records or while another is open, and the refused one leaves
// the open question as it was. Confirming hands over the action with its records and ends the
// question, so a second confirm gives nothing.
TEST(PendingConfirmation, OneAtATimeAndFixedWhenRequested)
{
    enum class Action { remove, empty };
    PendingConfirmation<Action, QString> pending;
    EXPECT_FALSE(pending.request(Action::remove, {})); // nothing to act on
    EXPECT_FALSE(pending.isPending());

    QStringList chosen{QStringLiteral("a")};
    EXPECT_TRUE(pending.request(Action::remove, chosen));
    chosen << QStringLiteral("b");                        // the choice grows under the question
    EXPECT_FALSE(pending.request(Action::empty, chosen)); // one at a time
    // Still only "a", although the caller's list now holds two entries and a second request was
    // tried: the records are those of the moment of the accepted request.
    EXPECT_EQ(pending.records(), QStringList{QStringLiteral("a")});

    const auto answered = pending.confirm();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->action, Action::remove);
    EXPECT_EQ(answered->records, QStringList{QStringLiteral("a")});
    EXPECT_FALSE(pending.isPending());
    EXPECT_TRUE(pending.records().isEmpty());
    EXPECT_FALSE(pending.confirm());

    // The earlier confirm freed the object for a new question. Cancelling ends this one without an
    // answer, so neither a second cancel nor a confirm finds anything.
    EXPECT_TRUE(pending.request(Action::empty, chosen));
    EXPECT_TRUE(pending.cancel());
    EXPECT_FALSE(pending.cancel());
    EXPECT_FALSE(pending.confirm());
}
