/*
 * Runs the mail attachments page, its presenter over its model, on real files in a temporary
 * folder. A test writes files, builds the page, scans, and then filters, ticks, cleans or previews
 * through the presenter, checking its texts and rows as well as the model and the disk. Changes of
 * the model reach the presenter in a later turn of the event loop, so the tests call settle()
 * before they read the page. Moved files land in a trash inside the same temporary folder, and
 * their operations in the history of a MoveRig.
 */
#include "ViewModels/MailAttachmentsPagePresenter.h"

#include "Foundation/Formatting.h"
#include "ViewModels/CleanController.h"
#include "support/MoveRig.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

namespace {

using Model = MailAttachmentsModel;
using K = MailAttachmentKind;

// The mail folder and the trash of one test, deleted with the temporary directory. Tests declare
// it before the Page, so the files outlast the model that works on them. The mail folder does not
// exist until the first write().
struct Fixture
{
    QTemporaryDir dir;
    // Built from dir.path(), so `dir` must stay declared above both paths.
    QString folder = dir.path() + QStringLiteral("/Mail Downloads");
    QString trash = dir.path() + QStringLiteral("/Trash");

    // Creates the parent folders as needed. The file is closed on return, so its whole size is on
    // disk before a scan. ASSERT leaves only this function, not the test that called it.
    void write(const QString &name, qsizetype bytes)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }

    Model::Environment environment() const
    {
        Model::Environment environment;
        // The lambda captures a copy of the path and so keeps no pointer to the fixture.
        const QString root = folder;
        environment.sources = [root] { return QList<MailAttachments::Source>{{QStringLiteral("Apple Mail"), root}}; };
        environment.trashFolder = trash;
        return environment;
    }
};

// The page wired as in use: model, presenter and clean controller. The order of the members
// matters, as they are destroyed from the last to the first: the tester goes before the presenter
// whose rows it watches, and the presenter before its model.
struct Page
{
    MoveRig moves; // goes last
    Model model;
    MailAttachmentsPagePresenter presenter;
    // Watches the rows through every test and aborts the run when a change breaks the rules of
    // Qt's item models, such as a row count that does not match the announced inserts.
    QAbstractItemModelTester tester{presenter.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};

    explicit Page(const Model::Environment &environment) : model(environment)
    {
        presenter.setModel(&model);
        presenter.setCleanController(&moves.models->clean);
    }
    // Runs before any member is destroyed, so tasks still on the thread pool end while the model
    // and the history exist.
    ~Page() { QThreadPool::globalInstance()->waitForDone(); }

    // The wait relies on appear() having the scan under way when it returns; otherwise it would
    // end at once. False means that the scan took more than 30 seconds.
    bool scan()
    {
        presenter.appear();
        return QTest::qWaitFor([&] { return !model.isScanning(); }, 30000) && settle();
    }
    // Lets queued updates reach the presenter. It returns true only so that scan() can chain it.
    bool settle()
    {
        QCoreApplication::processEvents();
        return true;
    }
    // Takes the row as shown, so after a change of filter the same number can name another
    // attachment.
    QString rowID(int row) const { return presenter.rows()->get(row).value(QStringLiteral("attachmentId")).toString(); }
};

// Five files give one image, two documents, one archive and one of another kind; the upper-case
// JPG still counts as an image.
TEST(MailAttachmentsPage, FilterSelectionAndCounts)
{
    Fixture f;
    f.write("a/photo.JPG", 40000);
    f.write("a/report.pdf", 30000);
    f.write("b/files.zip", 20000);
    f.write("b/notes.md", 10000);
    f.write("c/blob", 5000);
    Page page(f.environment());
    EXPECT_TRUE(page.presenter.showsEmpty());
    ASSERT_TRUE(page.scan());
    auto &p = page.presenter;
    EXPECT_TRUE(p.showsList());
    EXPECT_EQ(p.rows()->count(), 5);
    EXPECT_TRUE(page.model.selection().isEmpty()); // a scan leaves nothing ticked
    EXPECT_FALSE(p.cleanEnabled());
    EXPECT_FALSE(p.selectNoneEnabled());

    p.setFilter(int(K::image));
    page.settle();
    ASSERT_EQ(p.rows()->count(), 1);
    // Ticks only what the filter shows, one row of five. The filter is then lifted to prove that
    // nothing hidden was ticked too.
    p.selectAll();
    page.settle();
    p.setFilter(int(K::all));
    page.settle();
    EXPECT_EQ(page.model.selectedItems().size(), 1); // only the image
    EXPECT_TRUE(p.rows()->get(0).value(QStringLiteral("selected")).toBool());

    p.setFilter(int(K::document)); // a.pdf and notes.md; "全选" replaces the selection
    page.settle();
    EXPECT_EQ(p.countText(), QStringLiteral("2 个附件"));
    p.selectAll();
    page.settle();
    EXPECT_EQ(page.model.selectedItems().size(), 2);
    p.setFilter(int(K::archive));
    page.settle();
    p.toggle(page.rowID(0)); // ticked while the documents are hidden: they stay ticked
    page.settle();
    // The two documents and the archive: 30000 + 10000 + 20000 bytes make up the size in the
    // selection text.
    EXPECT_EQ(page.model.selectedItems().size(), 3);
    EXPECT_EQ(p.selectionText(), QStringLiteral("已选 3 个 · ")
                                     + formatByteCount(quint64(page.model.selectedItems().at(0).bytes
                                                               + page.model.selectedItems().at(1).bytes
                                                               + page.model.selectedItems().at(2).bytes)));

    p.setFilter(int(K::other));
    page.settle();
    EXPECT_EQ(p.rows()->count(), 1);
    // Clears the hidden ticks as well: none of the three ticked files is shown under this filter.
    p.selectNone();
    page.settle();
    EXPECT_TRUE(page.model.selection().isEmpty());
    // Compares just the tail " 5 个", the total of all attachments, although the filter shows one.
    EXPECT_EQ(p.summaryText().right(4), QStringLiteral("全部 5 个").right(4));
}

TEST(MailAttachmentsPage, CleanRecordsOneOperationAndRescans)
{
    Fixture f;
    f.write("x/keep.pdf", 9000);
    f.write("x/go.pdf", 8000);
    f.write("x/swap.pdf", 7000);
    Page page(f.environment());
    ASSERT_TRUE(page.scan());
    auto &p = page.presenter;
    p.selectAll();
    page.settle();
    p.toggle(page.rowID(0)); // keep.pdf stays
    page.settle();

    // swap.pdf is replaced after the walk: its move is refused.
    f.write("x/swap.new", 7000);
    // The new file has the same path and size as the scanned one, so those two alone cannot reveal
    // the swap. POSIX rename replaces an existing target, which QFile::rename refuses to do.
    ASSERT_EQ(::rename((f.folder + "/x/swap.new").toUtf8().constData(),
                       (f.folder + "/x/swap.pdf").toUtf8().constData()),
              0);

    MoveRig &moves = page.moves;
    p.requestClean();
    ASSERT_TRUE(p.confirmingClean());
    p.cancelClean();
    EXPECT_FALSE(p.confirmingClean());
    EXPECT_TRUE(QFileInfo::exists(f.folder + "/x/go.pdf"));

    // Taken before the clean, because the rescan afterwards leaves the selection empty.
    const QList<MailAttachmentsModel::Item> chosen = page.model.selectedItems();
    ASSERT_EQ(chosen.size(), 2);
    const qint64 goBytes = chosen.at(0).bytes;
    // The clean button as each update published it: a short move may end within a turn or two.
    QList<std::pair<QString, bool>> buttons;
    // Connected before the clean starts, or the busy title could come and go unseen.
    QObject::connect(&p, &MailAttachmentsPagePresenter::changed, &p, [&] {
        buttons.append({p.cleanTitle(), p.cleanEnabled()});
    });
    // Starts the clean on the model, without the confirmation, under a journaled move of the rig's
    // history.
    ASSERT_TRUE(page.model.clean(chosen, moves.begin()));
    EXPECT_TRUE(page.model.isCleaning());
    page.settle();
    EXPECT_TRUE(buttons.contains(std::pair(QStringLiteral("处理中…"), false)));
    // The checks below need both the recorded operation and the list from the rescan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moves.recorded().isEmpty() && !page.model.isScanning(); }, 30000));
    page.settle();

    const QList<CleanOperation> &recorded = moves.recorded();
    ASSERT_EQ(recorded.size(), 1);
    // The refused move is recorded too: two records, one of them trashed, and only the 8000 bytes
    // of go.pdf counted.
    ASSERT_EQ(recorded.first().records.size(), 2);
    EXPECT_EQ(recorded.first().trashedCount(), 1);
    EXPECT_EQ(recorded.first().bytes, goBytes);
    EXPECT_FALSE(QFileInfo::exists(f.folder + "/x/go.pdf"));
    EXPECT_TRUE(QFileInfo::exists(f.folder + "/x/swap.pdf"));
    EXPECT_TRUE(QFileInfo::exists(f.trash + "/files/go.pdf"));
    EXPECT_TRUE(p.lastMessageIsWarning()); // one failed: never the success style
    EXPECT_EQ(p.lastMessage(), QStringLiteral("已移入废纸篓 1 项 · ") + formatByteCount(quint64(goBytes))
                                   + QStringLiteral("，1 项失败"));
    // Three files less the one moved: keep.pdf and swap.pdf.
    EXPECT_EQ(p.rows()->count(), 2); // the rescan
    EXPECT_TRUE(page.model.selection().isEmpty());
}

TEST(MailAttachmentsPage, PreviewDeleteMovesTheOneItem)
{
    Fixture f;
    f.write("y/one.png", 9000);
    f.write("y/two.png", 8000);
    Page page(f.environment());
    ASSERT_TRUE(page.scan());
    auto &p = page.presenter;
    // Row 1 is two.png, the smaller of the two.
    p.showPreview(page.rowID(1));
    ASSERT_TRUE(p.previewing());
    EXPECT_EQ(p.preview().value(QStringLiteral("name")), QStringLiteral("two.png"));
    EXPECT_EQ(p.preview().value(QStringLiteral("kindTitle")), QStringLiteral("图片"));
    p.requestPreviewDelete();
    p.cancelPreviewDelete();
    EXPECT_TRUE(p.previewing()); // the sheet stays open

    p.requestPreviewDelete();
    p.confirmPreviewDelete();
    // The sheet closes at once, before the move has ended.
    EXPECT_FALSE(p.previewing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.model.isCleaning() && !page.model.isScanning(); }, 30000));
    page.settle();
    EXPECT_FALSE(QFileInfo::exists(f.folder + "/y/two.png"));
    EXPECT_TRUE(QFileInfo::exists(f.folder + "/y/one.png"));
    EXPECT_FALSE(p.lastMessageIsWarning());
    EXPECT_EQ(p.rows()->count(), 1);
}

// A change of the model reaches the rows and every line beside them in one update, in the next
// turn: read before it, the page still shows the whole earlier state.
TEST(MailAttachmentsPage, AModelChangeShowsWholeInTheNextTurn)
{
    Fixture f;
    f.write("z/one.pdf", 9000);
    f.write("z/two.png", 8000);
    Page page(f.environment());
    ASSERT_TRUE(page.scan());
    auto &p = page.presenter;
    p.selectAll();
    // Gathers the ticks and the texts beside them in one value, so a single comparison catches a
    // page that is only partly updated.
    const auto shown = [&] {
        int ticked = 0;
        for (int row = 0; row < p.rows()->count(); ++row)
            ticked += p.rows()->get(row).value(QStringLiteral("selected")).toBool();
        return std::tuple(ticked, p.selectionText(), p.selectNoneEnabled(), p.cleanEnabled());
    };
    // Read without settle(): a selection made through the presenter shows at once, unlike one made
    // on the model below.
    const auto all = shown();
    EXPECT_EQ(std::get<0>(all), 2);
    EXPECT_TRUE(std::get<3>(all));

    page.model.setSelection({}); // past the page
    // No events have run since the change, so the page must still show both rows ticked.
    EXPECT_EQ(shown(), all);
    page.settle();
    EXPECT_EQ(shown(), std::tuple(0, QStringLiteral("已选 0 个 · ") + formatByteCount(0), false, false));
}

TEST(MailAttachmentsPage, NothingFoundIsTheEmptyState)
{
    // The missing folder has to count as holding nothing, not as a folder the page may not read.
    Fixture f; // no folder at all
    Page page(f.environment());
    ASSERT_TRUE(page.scan());
    EXPECT_TRUE(page.presenter.showsEmpty());
    EXPECT_FALSE(page.presenter.permissionLimited());
    EXPECT_FALSE(page.presenter.selectAllEnabled());
    EXPECT_EQ(page.presenter.selectionText(), QStringLiteral("已选 0 个 · ") + formatByteCount(0));
}

} // namespace
