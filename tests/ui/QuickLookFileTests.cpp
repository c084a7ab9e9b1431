#include "ViewModels/QuickLookFile.h"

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
    EXPECT_EQ(QuickLook::kindForMimeType(QMimeType()), Kind::other);
}

TEST(QuickLookHead, ReadsAtMostTheLimitAndOnlyRegularFiles)
{
    QTemporaryDir dir;
    struct Case
    {
        qsizetype size, limit;
        qsizetype read;
        bool truncated;
    };
    const Case cases[] = {
        {0, 16, 0, false}, {16, 16, 16, false}, {17, 16, 16, true}, {100'000, 32 * 1024, 32 * 1024, true},
        {5, 0, 0, true},
    };
    for (const Case &c : cases) {
        const QString path =
            write(dir.filePath(QStringLiteral("f%1-%2").arg(c.size).arg(c.limit)), QByteArray(c.size, 'x'));
        const auto head = QuickLook::readHead(path, c.limit);
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(head->data.size(), c.read) << c.size << "/" << c.limit;
        EXPECT_EQ(head->truncated, c.truncated) << c.size << "/" << c.limit;
    }
    EXPECT_FALSE(QuickLook::readHead(dir.path(), 16).has_value());
    EXPECT_FALSE(QuickLook::readHead(dir.filePath("missing"), 16).has_value());
    // A FIFO is neither opened for blocking nor read.
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(QuickLook::readHead(fifo, 16).has_value());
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
    const QString text = write(dir.filePath("notes/readme.txt"), QByteArray(40 * 1024, 'a'));
    const QString script =
        write(dir.filePath("run.sh"), "#!/bin/sh\ntouch " + QFile::encodeName(dir.filePath("ran")) + "\n");
    ::chmod(QFile::encodeName(script).constData(), 0700);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString image = dir.filePath("photo.png");
    ASSERT_TRUE(picture.save(image));
    const QString pdf = write(dir.filePath("paper.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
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
    EXPECT_EQ(file.source(), QUrl::fromLocalFile(text));

    file.setPath(script);
    EXPECT_EQ(file.kind(), QStringLiteral("text"));
    EXPECT_TRUE(file.textExcerpt().startsWith(QStringLiteral("#!/bin/sh")));
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));

    file.setPath(image);
    EXPECT_EQ(file.kind(), QStringLiteral("image"));
    EXPECT_TRUE(file.textExcerpt().isEmpty());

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
    EXPECT_EQ(changed.count(), 7);

    // Reloading sees a file that changed since.
    write(dir.filePath("gone/old.mov"), "now text");
    file.reload();
    EXPECT_TRUE(file.exists());
}

#include "ViewModels/QuickLookPdfPage.h"

#include <QPainter>
#include <QPdfWriter>
#include <QDeadlineTimer>
#include <QCoreApplication>

#include <memory>

namespace {

// Handles events until `done` holds or a generous time has passed.
template <typename Condition>
bool eventually(Condition done)
{
    QDeadlineTimer deadline(60'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(QuickLookPdfPage, LoadsTheFirstPageOffTheMainThreadOrReportsFailure)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("two-pages.pdf");
    {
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
    ASSERT_TRUE(eventually([&] { return page.status() != QLatin1String("loading"); }));
    EXPECT_EQ(page.status(), QStringLiteral("ready"));
    EXPECT_EQ(page.pageCount(), 2);

    const auto rendered = QuickLookPdfPage::renderFirstPage(pdf, QSizeF(100, 100), 1.0);
    EXPECT_TRUE(rendered.loaded);
    EXPECT_FALSE(rendered.page.isNull());
    EXPECT_LE(rendered.page.width(), 100);
    EXPECT_LE(rendered.page.height(), 100);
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
    for (int i = 0; i < 5; ++i) {
        auto page = std::make_unique<QuickLookPdfPage>();
        page->setSize(QSizeF(100, 100));
        page->setPath(pdf);
        QCoreApplication::processEvents();
        page.reset();
    }
    // The renders end on their own; their results go nowhere.
    QDeadlineTimer settle(200);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(QuickLookRenderGate, OnlyTheCurrentUnabandonedRenderIsTakenOnce)
{
    QuickLookRenderGate gate;
    EXPECT_FALSE(gate.isWaiting());
    const quint64 first = gate.begin();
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
