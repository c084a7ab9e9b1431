/*
 * Checks how a file becomes a preview: its kind, a bounded text excerpt, a few facts and, for a
 * PDF, its first page drawn by a separate helper process. The early tests call the QuickLook
 * functions directly; QuickLookFile is then pointed at one path after another and read straight
 * after setPath. QuickLookPdfPage answers later, so its tests set size, renderer and budget before
 * the path, then run the event loop until the status leaves "loading". Shell scripts replace the
 * helper where a hang or a bad reply is needed on demand. The gate that picks which render may
 * still deliver is tested by itself at the end.
 */
#include "ViewModels/QuickLookFile.h"
#include "Platform/Gui/FileImageProvider.h"
#include "support/FifoRelease.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using QuickLook::Kind;

namespace {

// Creates missing parent folders first, so callers may name nested paths such as notes/readme.txt.
// The path comes back so that a file can be made and named in one expression; it is empty if the
// file could not be opened. The QFile closes on return, which flushes the content before a caller
// uses the path.
QString write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

} // namespace

TEST(QuickLookKind, ByMimeType)
{
    struct Case
    {
        const char *mime;
        Kind kind;
    };
    const Case cases[] = {
        {"application/pdf", Kind::pdf},
        {"image/png", Kind::image},
        {"image/jpeg", Kind::image},
        {"image/svg+xml", Kind::image},
        {"image/x-xcf", Kind::other}, // no reader for it
        {"audio/mpeg", Kind::audio},
        {"video/mp4", Kind::video},
        {"text/plain", Kind::text},
        {"text/markdown", Kind::text},
        {"application/json", Kind::text},
        // Scripts are text: shown, never run.
        {"application/x-shellscript", Kind::text},
        {"application/x-desktop", Kind::text},
        {"application/zip", Kind::other},
        {"application/x-executable", Kind::other},
        {"application/octet-stream", Kind::other},
    };
    QMimeDatabase mimes;
    for (const Case &c : cases) {
        const QMimeType type = mimes.mimeTypeForName(QString::fromLatin1(c.mime));
        if (!type.isValid())
            continue; // not every system knows every type
        EXPECT_EQ(QuickLook::kindForMimeType(type), c.kind) << c.mime;
    }
    // An invalid type, which is what a failed lookup gives, must still map to a kind.
    EXPECT_EQ(QuickLook::kindForMimeType(QMimeType()), Kind::other);
}

TEST(QuickLookHead, ReadsAtMostTheLimitAndOnlyRegularFiles)
{
    QTemporaryDir dir;
    struct Case
    {
        // `truncated` means that bytes were left unread, not that the limit was reached: 16 bytes
        // under a limit of 16 are complete, 17 are cut to 16. A limit of 0 reads nothing from a
        // 5-byte file and still reports the cut.
        qsizetype size, limit;
        qsizetype read;
        bool truncated;
    };
    const Case cases[] = {
        {0, 16, 0, false}, {16, 16, 16, false}, {17, 16, 16, true}, {100'000, 32 * 1024, 32 * 1024, true},
        {5, 0, 0, true},
    };
    for (const Case &c : cases) {
        // Size and limit go into the name, for example f17-16, so no case reads a file left by
        // another.
        const QString path =
            write(dir.filePath(QStringLiteral("f%1-%2").arg(c.size).arg(c.limit)), QByteArray(c.size, 'x'));
        const auto head = QuickLook::readHead(path, c.limit);
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(head->data.size(), c.read) << c.size << "/" << c.limit;
        EXPECT_EQ(head->truncated, c.truncated) << c.size << "/" << c.limit;
    }
    // A folder or a missing file gives no head at all, which callers can tell from the empty head
    // of an empty file.
    EXPECT_FALSE(QuickLook::readHead(dir.path(), 16).has_value());
    EXPECT_FALSE(QuickLook::readHead(dir.filePath("missing"), 16).has_value());
    // A FIFO is neither opened for blocking nor read.
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::optional<QuickLook::Head> piped;
    // A blocking read-only open of a FIFO waits until some writer opens the other end, so a plain
    // open here would hang the caller.
    EXPECT_TRUE(finishesWithoutAWriter(fifo, [&] { piped = QuickLook::readHead(fifo, 16); }));
    EXPECT_FALSE(piped.has_value());
}

TEST(QuickLookExcerpt, DecodesUtf8AndDropsACutSequence)
{
    const QByteArray chinese = QString::fromUtf8("重复").toUtf8(); // 6 bytes
    struct Case
    {
        const char *what;
        QByteArray data;
        QString text;
    };
    // Each of the two characters takes 3 bytes, so left(5) keeps the first whole and 2 bytes of
    // the second; that unfinished tail is dropped without a replacement mark. A bad byte or a NUL
    // inside the text becomes U+FFFD instead, the bytes EF BF BD. The literals are split before
    // "b" because it is a hex digit and would be read as part of the escape. The NUL case passes
    // its length, since the text would otherwise end at the NUL.
    const Case cases[] = {
        {"plain", "hello", "hello"},
        {"whole characters", chinese, QString::fromUtf8("重复")},
        {"cut in the last character", chinese.left(5), QString::fromUtf8("重")},
        {"bad byte",
         QByteArray("a\xff"
                    "b"),
         QString::fromUtf8("a\xEF\xBF\xBD"
                           "b")},
        {"NUL", QByteArray("a\0b", 3),
         QString::fromUtf8("a\xEF\xBF\xBD"
                           "b")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickLook::excerptText(c.data), c.text) << c.what;
}

TEST(QuickLookFile, FactsAndExcerptPerKind)
{
    QTemporaryDir dir;
    // The 40960 bytes must exceed excerptLimit, or the truncation checks below would fail. Being
    // ASCII, each byte is one character, so the excerpt's length can be compared with the limit
    // directly.
    const QString text = write(dir.filePath("notes/readme.txt"), QByteArray(40 * 1024, 'a'));
    // If run, the script would create the file "ran". It gets execute permission below, so the
    // absence of that file shows that previewing did not run it, not merely that it could not be
    // run.
    const QString script =
        write(dir.filePath("run.sh"), "#!/bin/sh\ntouch " + QFile::encodeName(dir.filePath("ran")) + "\n");
    ::chmod(QFile::encodeName(script).constData(), 0700);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString image = dir.filePath("photo.png");
    ASSERT_TRUE(picture.save(image));
    // Named as a picture, holding none.
    const QString notAnImage = write(dir.filePath("render.png"), QByteArray(4096, '\x5a'));
    const QString pdf = write(dir.filePath("paper.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    // The length is given because the header contains NULs, and "\x7f" stands apart from "ELF"
    // because E is a hex digit.
    const QString blob = write(dir.filePath("blob.bin"), QByteArray("\x7f"
                                                                    "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                                                    16));

    QuickLookFile file;
    QSignalSpy changed(&file, &QuickLookFile::changed);

    file.setPath(text);
    EXPECT_EQ(file.kind(), QStringLiteral("text"));
    EXPECT_EQ(file.name(), QStringLiteral("readme.txt"));
    EXPECT_EQ(file.folder(), dir.filePath("notes"));
    EXPECT_EQ(file.textExcerpt().size(), QuickLook::excerptLimit);
    EXPECT_TRUE(file.textTruncated());
    EXPECT_TRUE(file.factsText().contains(QStringLiteral(" · ")));
    EXPECT_EQ(file.source(), FileImageProvider::urlFor(text));

    file.setPath(script);
    EXPECT_EQ(file.kind(), QStringLiteral("text"));
    EXPECT_TRUE(file.textExcerpt().startsWith(QStringLiteral("#!/bin/sh")));
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));

    file.setPath(image);
    EXPECT_EQ(file.kind(), QStringLiteral("image"));
    EXPECT_TRUE(file.textExcerpt().isEmpty());

    file.setPath(notAnImage);
    // The .png name alone is not enough: the content has to be a picture too.
    EXPECT_EQ(file.kind(), QStringLiteral("other"));

    file.setPath(pdf);
    EXPECT_EQ(file.kind(), QStringLiteral("pdf"));

    file.setPath(blob);
    EXPECT_EQ(file.kind(), QStringLiteral("other"));

    file.setPath(dir.path());
    EXPECT_EQ(file.kind(), QStringLiteral("folder"));
    EXPECT_TRUE(file.sizeText().isEmpty());

    // A file that is gone still has its name and folder, from the path alone.
    file.setPath(dir.filePath("gone/old.mov"));
    EXPECT_EQ(file.kind(), QStringLiteral("missing"));
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(file.name(), QStringLiteral("old.mov"));
    EXPECT_EQ(file.factsText(), file.kindTitle());
    // One signal for each of the eight setPath calls above, the folder and the missing file
    // included.
    EXPECT_EQ(changed.count(), 8);

    // Reloading sees a file that changed since.
    write(dir.filePath("gone/old.mov"), "now text");
    // The path stays the same, so the new file is picked up through reload() and not through
    // another setPath.
    file.reload();
    EXPECT_TRUE(file.exists());
}

#include "ViewModels/QuickLookPdfPage.h"

#include "Common/ProcessRunner.h"
#include "support/EventDrain.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QDeadlineTimer>
#include <QCoreApplication>

#include <csignal>
#include <memory>

namespace {

#ifdef CORVANE_PREVIEW_RENDER
const QString renderHelper = QStringLiteral(CORVANE_PREVIEW_RENDER);
#else
const QString renderHelper;
#endif

// An executable shell script standing in for the render helper.
QString fakeRenderer(const QString &path, const QByteArray &body)
{
    // Opening for writing truncates, so a second call with the same path replaces the earlier
    // script.
    write(path, "#!/bin/sh\n" + body);
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

// The reply of a helper: the page count line and the page as PNG.
QByteArray reply(int pages, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes = "pages " + QByteArray::number(pages) + '\n';
    QBuffer buffer(&bytes);
    // Append starts writing behind the count line, giving "pages 3\n" followed directly by the PNG
    // bytes. Writing from position 0 would overwrite that line.
    buffer.open(QIODevice::Append);
    image.save(&buffer, "PNG");
    return bytes;
}

// The number a fake renderer wrote to `path`, once it is there.
pid_t pidIn(const QString &path)
{
    // Polls instead of blocking, so the preview's own events keep running meanwhile. The shell
    // creates the file before echo fills it, so the closing newline marks a complete number;
    // without that check an empty or partial file could be taken for a pid. Gives -1 when the time
    // is up.
    QDeadlineTimer deadline(60'000);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            if (text.endsWith('\n'))
                return pid_t(text.trimmed().toInt());
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return -1;
}

// True once `pid` names no live process (gone, or a zombie).
bool ended(pid_t pid)
{
    QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        // The line reads "pid (name) state ...", and the name may itself hold spaces or
        // parentheses, so the search goes from the end. In "4711 (sleep) Z" the last parenthesis
        // is at index 11 and the state at 13. A zombie counts as ended: it runs no more and only
        // waits to be reaped.
        const qsizetype close = text.lastIndexOf(')');
        if (close >= 0 && close + 2 < text.size() && text[close + 2] == 'Z')
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

} // namespace

TEST(QuickLookPdfPage, LoadsTheFirstPageOffTheMainThreadOrReportsFailure)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("two-pages.pdf");
    {
        // The inner scope destroys the painter, then the writer, which completes the PDF before
        // anything reads it.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("one"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("two"));
    }
    const QString fake = write(dir.filePath("fake.pdf"), "%PDF-1.4 but nothing after");

    QuickLookPdfPage page;
    page.setSize(QSizeF(200, 300));
#ifdef CORVANE_HAVE_QTPDF
    page.setRenderer(renderHelper);
    page.setRenderBudget(60'000); // a loaded machine starts the helper slowly
    page.setPath(pdf);
    // Nothing is loaded on the caller's thread: the facts show until the page is ready.
    EXPECT_EQ(page.status(), QStringLiteral("loading"));
    ASSERT_TRUE(eventually([&] { return page.status() != QLatin1String("loading"); }));
    EXPECT_EQ(page.status(), QStringLiteral("ready"));
    EXPECT_EQ(page.pageCount(), 2);

    page.setPath(fake);
    ASSERT_TRUE(eventually([&] { return page.status() != QLatin1String("loading"); }));
    EXPECT_EQ(page.status(), QStringLiteral("failed"));
    EXPECT_EQ(page.pageCount(), 0);
    page.setPath(dir.filePath("missing.pdf"));
    ASSERT_TRUE(eventually([&] { return page.status() != QLatin1String("loading"); }));
    EXPECT_EQ(page.status(), QStringLiteral("failed"));

    // A file replaced by another before its render came back: only the newer one counts.
    page.setPath(fake);
    page.setPath(pdf);
    // The first file alone would end as "failed" with 0 pages, so "ready" with 2 pages can only
    // come from the second.
    ASSERT_TRUE(eventually([&] { return page.status() != QLatin1String("loading"); }));
    EXPECT_EQ(page.status(), QStringLiteral("ready"));
    EXPECT_EQ(page.pageCount(), 2);

    // The size is a box in image pixels, and the ratio of 2.0 does not enlarge it. The upright
    // page fills the height of 100 and stays narrower than the box.
    const auto rendered = QuickLookPdfPage::renderFirstPage(renderHelper, pdf, QSizeF(100, 100), 2.0, 60);
    EXPECT_TRUE(rendered.loaded);
    EXPECT_EQ(rendered.pageCount, 2);
    ASSERT_FALSE(rendered.page.isNull());
    EXPECT_LE(rendered.page.width(), 100);
    EXPECT_EQ(rendered.page.height(), 100);
    EXPECT_EQ(rendered.page.devicePixelRatio(), 2.0);

    // The helper holds the document in an address space of its own, capped: far too
    // little of it and the same file does not render.
    ProcessRunOptions tight;
    // The reply carries binary PNG data after its first line, so it is taken raw, with up to 80
    // MiB allowed.
    tight.rawOutput = true;
    tight.maximumOutputBytes = size_t(80) << 20;
    const std::string helper = QFile::encodeName(renderHelper).toStdString();
    const std::string file = QFile::encodeName(pdf).toStdString();
    const auto roomy = runProcess(helper, {file, "100", "100", "1024"}, 60, tight);
    ASSERT_TRUE(std::holds_alternative<ProcessRunResult>(roomy));
    EXPECT_EQ(std::get<ProcessRunResult>(roomy).status, 0);
    EXPECT_TRUE(std::get<ProcessRunResult>(roomy).stdoutText.starts_with("pages 2\n"));
    // Only the last argument differs from the run above, 16 instead of 1024, so the failure comes
    // from the memory cap and not from the file. Not even the count line may be printed.
    const auto starved = runProcess(helper, {file, "100", "100", "16"}, 60, tight);
    ASSERT_TRUE(std::holds_alternative<ProcessRunResult>(starved));
    EXPECT_NE(std::get<ProcessRunResult>(starved).status, 0);
    EXPECT_TRUE(std::get<ProcessRunResult>(starved).stdoutText.empty());
#else
    page.setPath(pdf);
    EXPECT_EQ(page.status(), QStringLiteral("unavailable"));
#endif
}

TEST(QuickLookPdfPage, APreviewDestroyedWhileRenderingGetsNothing)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("one.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("one"));
    }
    // Repeated because how far a render has got when its page is destroyed varies from run to run.
    // There is no expectation to check: a result delivered to a destroyed page would show as a
    // crash.
    for (int i = 0; i < 5; ++i) {
        auto page = std::make_unique<QuickLookPdfPage>();
        page->setRenderer(renderHelper);
        page->setRenderBudget(60'000);
        page->setSize(QSizeF(100, 100));
        page->setPath(pdf);
        QCoreApplication::processEvents();
        page.reset();
    }
    // Each page ended its render as it went; no result is left to go anywhere.
    drainEvents();
}

#ifdef CORVANE_HAVE_QTPDF
TEST(QuickLookPdfPage, ARenderPastItsBudgetIsEndedAndHoldsUpNoOtherPreview)
{
    QTemporaryDir dir;
    // The script writes its own pid and then uses exec, so sleep takes over the same process. The
    // recorded pid is therefore the long-running process itself, not a parent shell.
    const QString pidFile = dir.filePath("slow.pid");
    // Stands for a crafted file that keeps the renderer busy.
    const QString slow = fakeRenderer(dir.filePath("slow"), "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 600\n");
    const QString replyFile = write(dir.filePath("reply"), reply(3, QSize(80, 100)));
    const QString quick = fakeRenderer(dir.filePath("quick"), "cat '" + replyFile.toUtf8() + "'\n");

    QuickLookPdfPage crafted;
    crafted.setSize(QSizeF(100, 100));
    crafted.setRenderer(slow);
    crafted.setRenderBudget(300);
    crafted.setPath(dir.filePath("crafted.pdf"));
    const pid_t first = pidIn(pidFile);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(eventually([&] { return crafted.status() != QLatin1String("loading"); }));
    EXPECT_EQ(crafted.status(), QStringLiteral("failed"));
    EXPECT_TRUE(ended(first)) << "the renderer outlived its budget";

    // The next file of the same preview renders.
    crafted.setRenderer(quick);
    crafted.setRenderBudget(60'000);
    // No such PDF is created in this test. The scripts ignore their arguments, so the outcome
    // depends on the script and the budget alone.
    crafted.setPath(dir.filePath("next.pdf"));
    ASSERT_TRUE(eventually([&] { return crafted.status() != QLatin1String("loading"); }));
    EXPECT_EQ(crafted.status(), QStringLiteral("ready"));
    EXPECT_EQ(crafted.pageCount(), 3);

    // A slow render in one preview holds up no other; a newer file ends the stale render,
    // and a preview that goes ends its render at once.
    QFile::remove(pidFile);
    auto busy = std::make_unique<QuickLookPdfPage>();
    busy->setSize(QSizeF(100, 100));
    busy->setRenderer(slow);
    // Far longer than the test waits, so the renders below end because of a newer path or a
    // destroyed preview, not because of the budget.
    busy->setRenderBudget(600'000);
    busy->setPath(dir.filePath("crafted.pdf"));
    const pid_t stale = pidIn(pidFile);
    ASSERT_GT(stale, 0);
    QuickLookPdfPage other;
    other.setSize(QSizeF(100, 100));
    other.setRenderer(quick);
    other.setRenderBudget(60'000);
    other.setPath(dir.filePath("other.pdf"));
    ASSERT_TRUE(eventually([&] { return other.status() != QLatin1String("loading"); }));
    EXPECT_EQ(other.status(), QStringLiteral("ready"));
    EXPECT_EQ(busy->status(), QStringLiteral("loading"));

    // The file still holds the stale pid. It has to go before the next render starts, or pidIn
    // would return the old number at once.
    QFile::remove(pidFile);
    busy->setPath(dir.filePath("another crafted.pdf"));
    const pid_t current = pidIn(pidFile);
    ASSERT_GT(current, 0);
    EXPECT_TRUE(ended(stale)) << "a stale render kept running";
    EXPECT_EQ(busy->status(), QStringLiteral("loading"));
    busy.reset();
    EXPECT_TRUE(ended(current)) << "the render outlived its preview";
}

TEST(QuickLookPdfPage, RepliesOfAnotherShapeFail)
{
    QTemporaryDir dir;
    // Each reply breaks one rule: a count line of at least one page, a PNG after it, a picture
    // within the 100 by 100 box (300 by 100 is too wide), and a normal exit with status 0. A bad
    // exit outweighs output that was good.
    const struct
    {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"no reply", "exit 0\n"},
        {"no page count", "printf 'hello\\n'\n"},
        {"no pages", "printf 'pages 0\\n'\n"},
        {"a picture that is no PNG", "printf 'pages 1\\nGIF89a'\n"},
        {"a picture larger than the box",
         "cat '" + write(dir.filePath("large"), reply(1, QSize(300, 100))).toUtf8() + "'\n"},
        {"a failure after a good reply",
         "cat '" + write(dir.filePath("good"), reply(1, QSize(50, 50))).toUtf8() + "'\nexit 1\n"},
        {"killed", "kill -KILL $$\n"},
    };
    for (const auto &c : cases) {
        QuickLookPdfPage page;
        page.setSize(QSizeF(100, 100));
        page.setRenderer(fakeRenderer(dir.filePath("renderer"), c.body));
        page.setRenderBudget(60'000); // only the reply's shape fails these
        page.setPath(dir.filePath("file.pdf"));
        ASSERT_TRUE(eventually([&] { return page.status() != QLatin1String("loading"); })) << c.what;
        EXPECT_EQ(page.status(), QStringLiteral("failed")) << c.what;
        // The count stays 0 even where the reply had announced one page, so a failed render leaves
        // no partial result.
        EXPECT_EQ(page.pageCount(), 0) << c.what;
    }
}
#endif

TEST(QuickLookRenderGate, OnlyTheCurrentUnabandonedRenderIsTakenOnce)
{
    QuickLookRenderGate gate;
    EXPECT_FALSE(gate.isWaiting());
    const quint64 first = gate.begin();
    // Begun while the first is still open: the newer generation replaces it without any call to
    // abandon.
    const quint64 second = gate.begin();
    EXPECT_TRUE(gate.isWaiting());
    const struct
    {
        const char *what;
        quint64 generation;
        bool taken;
    } arrivals[] = {
        {"stale: a newer render was asked for", first, false},
        {"current", second, true},
        {"current again", second, false},
    };
    // The order matters. The stale arrival comes first and must not use up the wait for the
    // current one; the repeated one comes last, after its generation has been taken.
    for (const auto &a : arrivals)
        EXPECT_EQ(gate.accept(a.generation), a.taken) << a.what;
    EXPECT_FALSE(gate.isWaiting());

    // Over its budget: the late result is dropped, and the gate waits no more.
    const quint64 slow = gate.begin();
    gate.abandon(slow);
    EXPECT_FALSE(gate.isWaiting());
    EXPECT_FALSE(gate.accept(slow));
    // Abandoning an older render leaves the current one alone.
    const quint64 next = gate.begin();
    gate.abandon(slow);
    EXPECT_TRUE(gate.isWaiting());
    EXPECT_TRUE(gate.accept(next));
}
