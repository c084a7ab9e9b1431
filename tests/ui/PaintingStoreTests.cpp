/*
 * Checks the store that keeps finished item paintings as files, so that a later start can show
 * them instead of painting again. The first tests drive PaintingStore directly: they keep an
 * image, wait for the write, then look it up or inspect, damage or replace the file it left. The
 * next ones render real Quick windows with the store opened for startup and count how often an
 * item paints. The last ones compare the keys that surfaces and gauge dials build from their
 * properties. Because writes finish separately from keep(), the tests call waitForWrites() before
 * they look at the folder.
 */
#include "Platform/Gui/ImagePaintedItem.h"
#include "Platform/Gui/PaintingStore.h"
#include "Skin/OverviewItems.h"
#include "Skin/OverviewTheme.h"
#include "Skin/SkinSurface.h"
#include "support/FifoRelease.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Needs at least 2 columns and 3 rows, since pixel (1, 2) is set whatever the size.
QImage picture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // This fill takes the raw pixel value. The callers pass alpha 255, where premultiplied and
    // plain colours are the same number.
    image.fill(colour);
    // Something that is not one colour, so that rows and columns are told apart.
    image.setPixel(1, 2, qRgba(10, 20, 30, 255));
    image.setPixel(width - 1, height - 1, qRgba(0, 0, 0, 0));
    return image;
}

// Hidden files are listed too, so a stray dot file would show up in the counts. A folder that does
// not exist gives an empty list.
QStringList storedFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Sets both access and modification time, so a test can age a file without sleeping. A failed
// assertion returns from this helper only, and the calling test runs on.
void setUsed(const QString &path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Paints one colour, with a key when it has one, and counts its paints.
class KeyedItem : public ImagePaintedItem
{
public:
    explicit KeyedItem(QQuickItem *parent) : ImagePaintedItem(parent) { }

    void paint(QPainter *painter) override
    {
        ++paints;
        // The colour is not part of the key. Two items with one key and different colours
        // therefore reveal whether the pixels came from the store or from paint().
        painter->fillRect(QRectF(0, 0, width(), height()), colour);
    }

    QString key;
    QColor colour = Qt::darkCyan;
    int paints = 0;

protected:
    QString paintingKey() const override { return key; }
};

// A 300 × 200 white window holding one 200 × 100 item in its top left corner. The window's content
// item owns the item, so the pointer is good only as long as the window. Key and colour are in
// place before the first grabWindow(), which is what makes the item render.
struct Shown
{
    explicit Shown(const QString &key, QColor colour = Qt::darkCyan)
    {
        window.resize(300, 200);
        window.setColor(Qt::white);
        item = new KeyedItem(window.contentItem());
        item->key = key;
        item->colour = colour;
        item->setSize(QSizeF(200, 100));
    }

    QQuickWindow window;
    KeyedItem *item = nullptr;
};

// Opens the store for items for the length of a scope. Declare it after the store: it is then
// destroyed first, and startup is closed while the store still exists, even when an assertion
// leaves the test early.
struct OpenStartup
{
    explicit OpenStartup(PaintingStore *store) { PaintingStore::openStartup(store); }
    ~OpenStartup() { PaintingStore::closeStartup(); }
};

// Gives the tests a public way to the key the surface computes for itself.
class SurfaceKey : public SkinSurface
{
public:
    QString key() const { return paintingKey(); }
};

class DialKey : public OverviewGaugeDial
{
public:
    QString key() const { return paintingKey(); }
};

} // namespace

TEST(PaintingStore, KeepsAPaintingForTheSameKeySizeAndIdentityOnly)
{
    QTemporaryDir home;
    // Neither "cache" nor "paintings" exists yet, so the store has to create both levels before it
    // can write.
    const QString folder = home.filePath(QStringLiteral("cache/paintings"));
    const QImage kept = picture(120, 80, qRgba(200, 100, 50, 255));
    {
        PaintingStore store(folder, "build-a");
        store.keep(QStringLiteral("card|1"), kept);
        store.waitForWrites();
        const QImage found = store.find(QStringLiteral("card|1"), kept.size());
        ASSERT_FALSE(found.isNull());
        EXPECT_EQ(found, kept);
        EXPECT_EQ(found.format(), QImage::Format_ARGB32_Premultiplied);

        EXPECT_TRUE(store.find(QStringLiteral("card|2"), kept.size()).isNull());
        // One pixel more in width, or one less in height, already has to miss: a stored painting
        // is never scaled to fit.
        EXPECT_TRUE(store.find(QStringLiteral("card|1"), QSize(121, 80)).isNull());
        EXPECT_TRUE(store.find(QStringLiteral("card|1"), QSize(120, 79)).isNull());
    }
    // Another build never reads this one's paintings.
    PaintingStore other(folder, "build-b");
    EXPECT_TRUE(other.find(QStringLiteral("card|1"), kept.size()).isNull());
    // A new store object on the same folder has nothing in memory from the first one, so a hit
    // here has to come from the file.
    PaintingStore same(folder, "build-a");
    EXPECT_EQ(same.find(QStringLiteral("card|1"), kept.size()), kept);
    // The folder was made for the owner alone.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(PaintingStore, LeavesOutWhatIsNotWorthAFile)
{
    QTemporaryDir folder;
    const QString where = folder.path() + QStringLiteral("/paintings");
    PaintingStore store(where, "build");
    // Too small to beat painting, another format, nothing at all.
    store.keep(QStringLiteral("small"), picture(20, 20, qRgba(1, 2, 3, 255)));
    // At 200 × 100 this one is large enough, so only its format can keep it out.
    store.keep(QStringLiteral("rgb"), picture(200, 100, qRgba(1, 2, 3, 255)).convertToFormat(QImage::Format_RGB32));
    store.keep(QStringLiteral("null"), QImage());
    // Here the picture itself would do; the key of 5000 characters is what rules it out.
    store.keep(QString(5000, QLatin1Char('k')), picture(200, 100, qRgba(1, 2, 3, 255)));
    store.waitForWrites();
    EXPECT_TRUE(storedFiles(where).isEmpty());
}

TEST(PaintingStore, IgnoresAFileThatDoesNotMatchItsHeader)
{
    struct Damage
    {
        const char *name;
        // A plain function pointer is enough, as the lambdas capture nothing. They get the
        // descriptor of the finished file and its size, and change it in place.
        void (*apply)(int fd, qint64 size);
    };
    // The offsets follow the header as the store writes it: the magic starts at byte 0, the width
    // is at 8, the format at 20, and the key text starts at 32, so "card" becomes "Xard". A change
    // to the header layout has to be followed here, or a case damages something other than its
    // name says.
    const Damage damages[] = {
        {"a byte short", [](int fd, qint64 size) { ASSERT_EQ(::ftruncate(fd, size - 1), 0); }},
        {"a byte long", [](int fd, qint64 size) { ASSERT_EQ(::ftruncate(fd, size + 1), 0); }},
        {"another magic", [](int fd, qint64) { ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1); }},
        {"another key", [](int fd, qint64) { ASSERT_EQ(::pwrite(fd, "X", 1, 32), 1); }},
        {"another width",
         [](int fd, qint64) {
             // The file was written for a width of 120 and the lookup still asks for 120 × 80, so
             // the header now contradicts both the request and the amount of pixel data.
             const quint32 width = 60;
             ASSERT_EQ(::pwrite(fd, &width, 4, 8), 4);
         }},
        {"another format",
         [](int fd, qint64) {
             const quint32 format = 4;
             ASSERT_EQ(::pwrite(fd, &format, 4, 20), 4);
         }},
    };
    const QImage kept = picture(120, 80, qRgba(9, 9, 9, 255));
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        // A fresh folder for each case, so that one damage cannot hide the effect of the next.
        QTemporaryDir folder;
        PaintingStore store(folder.path(), "build");
        store.keep(QStringLiteral("card"), kept);
        store.waitForWrites();
        const QStringList files = storedFiles(folder.path());
        // Exactly one file also means that the finished write left no temporary file beside it.
        ASSERT_EQ(files.size(), 1);
        const QByteArray path = QFile::encodeName(folder.filePath(files.first()));
        const int fd = ::open(path.constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct stat info = {};
        ASSERT_EQ(::fstat(fd, &info), 0);
        damage.apply(fd, info.st_size);
        ::close(fd);
        EXPECT_TRUE(store.find(QStringLiteral("card"), kept.size()).isNull());
    }
}

TEST(PaintingStore, NeitherReadsNorWritesThroughWhatIsNotAFileOfItsOwn)
{
    QTemporaryDir folder;
    const QImage kept = picture(120, 80, qRgba(9, 9, 9, 255));
    PaintingStore store(folder.path(), "build");
    store.keep(QStringLiteral("card"), kept);
    store.waitForWrites();
    const QStringList files = storedFiles(folder.path());
    ASSERT_EQ(files.size(), 1);
    // The name is taken from a file the store wrote, so the test need not know how names are made
    // from keys.
    const QByteArray name = QFile::encodeName(folder.filePath(files.first()));

    // A pipe under the name: no lookup waits for a writer.
    ASSERT_EQ(::unlink(name.constData()), 0);
    // Opening a pipe for reading normally blocks until someone opens it for writing, which would
    // hang the start of the program.
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    QImage found;
    EXPECT_TRUE(finishesWithoutAWriter(folder.filePath(files.first()),
                                       [&] { found = store.find(QStringLiteral("card"), kept.size()); }));
    EXPECT_TRUE(found.isNull());

    // A link under the name to a file elsewhere: neither read nor replaced.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    ASSERT_EQ(::unlink(name.constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
    EXPECT_TRUE(store.find(QStringLiteral("card"), kept.size()).isNull());
    // The name is taken by the link, so this write must neither follow it into notes.txt nor put a
    // painting in its place. Both are checked below once the write has ended.
    store.keep(QStringLiteral("card"), kept);
    store.waitForWrites();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the user's own"));
    struct stat info = {};
    // lstat() describes the link itself; stat() would follow it and report the text file.
    ASSERT_EQ(::lstat(name.constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(PaintingStore, BeyondItsCapacityTheLeastRecentlyUsedGo)
{
    QTemporaryDir folder;
    // The pixels take 100 × 100 × 4 = 40000 bytes, so the limit below is 2 × (40000 + 4096) =
    // 88192. Two paintings fit, while the pixels of three alone come to 120000.
    const QImage kept = picture(100, 100, qRgba(50, 60, 70, 255));
    // Room for two paintings and their headers, not three.
    PaintingStore store(folder.path(), "build", 2 * (kept.sizeInBytes() + 4096));
    store.keep(QStringLiteral("a"), kept);
    store.keep(QStringLiteral("b"), kept);
    store.waitForWrites();
    ASSERT_EQ(storedFiles(folder.path()).size(), 2);
    // Both files get the same old time, so the order of the two writes no longer decides which
    // goes first.
    for (const QString &name : storedFiles(folder.path()))
        setUsed(folder.filePath(name), 1000);
    // Finding "a" makes it the most recent, so "b" is the one to go.
    ASSERT_FALSE(store.find(QStringLiteral("a"), kept.size()).isNull());
    store.keep(QStringLiteral("c"), kept);
    store.waitForWrites();
    EXPECT_EQ(storedFiles(folder.path()).size(), 2);
    EXPECT_FALSE(store.find(QStringLiteral("a"), kept.size()).isNull());
    EXPECT_TRUE(store.find(QStringLiteral("b"), kept.size()).isNull());
    EXPECT_FALSE(store.find(QStringLiteral("c"), kept.size()).isNull());
}

TEST(PaintingStore, SweepsOnlyOldLeftoversOfUnfinishedWrites)
{
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("0abc.painting.x1.tmp"));
    const QString young = folder.filePath(QStringLiteral("0abd.painting.x2.tmp"));
    const QString other = folder.filePath(QStringLiteral("notes.txt"));
    for (const QString &path : {old, young, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // An hour old, while the second temporary file keeps its current time, as one that another
    // process may still be writing.
    setUsed(old, ::time(nullptr) - 3600);
    // As old as the leftover, so only its name can save it.
    setUsed(other, ::time(nullptr) - 3600);
    PaintingStore store(folder.path(), "build");
    // A write is requested and waited for, which gives the store its occasion to sweep before the
    // files are checked.
    store.keep(QStringLiteral("a"), picture(100, 100, qRgba(1, 1, 1, 255)));
    store.waitForWrites();
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_TRUE(QFile::exists(other));
}

TEST(PaintingStore, AKeyedItemPaintsOnceAndThenComesFromTheStore)
{
    QTemporaryDir folder;
    PaintingStore store(folder.path(), "build");
    OpenStartup open(&store);
    QImage first;
    {
        Shown shown(QStringLiteral("teal"));
        first = shown.window.grabWindow();
        EXPECT_EQ(shown.item->paints, 1);
    }
    // The file has to be complete before the second window looks for it, or that window would
    // paint as well.
    store.waitForWrites();
    ASSERT_EQ(storedFiles(folder.path()).size(), 1);

    // The same key at the same size is not painted again, and looks the same.
    Shown again(QStringLiteral("teal"), Qt::magenta);
    // The second item would paint magenta, so an equal picture can only be the stored one.
    EXPECT_EQ(again.window.grabWindow(), first);
    EXPECT_EQ(again.item->paints, 0);
    // Another size is another painting.
    again.item->setSize(QSizeF(201, 100));
    // Column 200 lies just outside the old width of 200 and inside the new one of 201, so it turns
    // magenta only if the item was painted afresh.
    EXPECT_EQ(again.window.grabWindow().pixelColor(200, 50), QColor(Qt::magenta));
    EXPECT_EQ(again.item->paints, 1);
}

TEST(PaintingStore, ItemsWithoutAKeyOrAfterStartupAlwaysPaint)
{
    QTemporaryDir folder;
    PaintingStore store(folder.path(), "build");
    {
        OpenStartup open(&store);
        // Braces are needed: with parentheses this line would declare a function.
        Shown unkeyed{QString()};
        unkeyed.window.grabWindow();
        EXPECT_EQ(unkeyed.item->paints, 1);
        store.waitForWrites();
        EXPECT_TRUE(storedFiles(folder.path()).isEmpty());
        Shown keyed(QStringLiteral("teal"));
        keyed.window.grabWindow();
        store.waitForWrites();
        // Makes sure a matching painting is on disk, so that the paint after closing cannot be put
        // down to a missing file.
        ASSERT_EQ(storedFiles(folder.path()).size(), 1);
    }
    // Closed: nothing is looked up any more.
    Shown later(QStringLiteral("teal"), Qt::magenta);
    EXPECT_EQ(later.window.grabWindow().pixelColor(100, 50), QColor(Qt::magenta));
    EXPECT_EQ(later.item->paints, 1);
}

TEST(PaintingStore, ASurfacesKeyTellsApartWhatPaintsDifferently)
{
    // Builds a new surface each time and applies the change last, over the common values. Equal
    // keys from two calls therefore show that the key depends on the properties and not on the
    // object.
    const auto keyOf = [](const std::function<void(SurfaceKey &)> &set) {
        SurfaceKey surface;
        surface.setShape(SkinSurface::RoundedRect);
        surface.setRadius(12);
        // QColor keeps 16 bits a channel: alpha 0.5 becomes 32768 and the 0.5001 used below
        // becomes 32774, yet both read as 128 in 8 bits.
        surface.setFills({QColor::fromRgbF(1, 1, 1, 0.5)});
        surface.setShadows({QVariantMap{{"color", QColor(0, 0, 0, 40)}, {"radius", 18}, {"x", 0}, {"y", 10}}});
        set(surface);
        return surface.key();
    };
    const QString base = keyOf([](SurfaceKey &) {});
    ASSERT_FALSE(base.isEmpty());
    EXPECT_EQ(keyOf([](SurfaceKey &) {}), base);

    const std::pair<const char *, std::function<void(SurfaceKey &)>> changes[] = {
        {"shape", [](SurfaceKey &s) { s.setShape(SkinSurface::Chamfer); }},
        {"radius", [](SurfaceKey &s) { s.setRadius(12.5); }},
        {"cut", [](SurfaceKey &s) { s.setCut(3); }},
        {"inset", [](SurfaceKey &s) { s.setInset(40); }},
        {"stroke", [](SurfaceKey &s) { s.setStroke(QColor(Qt::red)); }},
        {"stroke width", [](SurfaceKey &s) { s.setStrokeWidth(2); }},
        {"stroke inside", [](SurfaceKey &s) { s.setStrokeInside(true); }},
        // Finer than 8 bits a channel.
        {"fill colour", [](SurfaceKey &s) { s.setFills({QColor::fromRgbF(1, 1, 1, 0.5001)}); }},
        {"fill order",
         [](SurfaceKey &s) {
             s.setFills({QColor(Qt::red), QColor(Qt::blue)});
         }},
        {"gradient",
         [](SurfaceKey &s) {
             // The stops alternate position and colour: white at 0, black at 1.
             s.setFills({QVariantMap{{"stops", QVariantList{0, QColor(Qt::white), 1, QColor(Qt::black)}},
                                     {"direction", SkinSurface::Diagonal}}});
         }},
        {"shadow offset",
         [](SurfaceKey &s) {
             s.setShadows({QVariantMap{{"color", QColor(0, 0, 0, 40)}, {"radius", 18}, {"x", 0}, {"y", 11}}});
         }},
        {"no shadow", [](SurfaceKey &s) { s.setShadows({}); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        const QString changed = keyOf(change);
        // An empty key would differ from the base too, so it has to be ruled out separately.
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_NE(changed, base);
    }
    // A value it cannot describe makes the surface one that always paints.
    EXPECT_TRUE(keyOf([](SurfaceKey &s) { s.setFills({QVariant::fromValue(QPointF(1, 2))}); }).isEmpty());
}

TEST(PaintingStore, AGaugeDialsKeyFollowsItsThemeAndValues)
{
    OverviewTheme theme;
    theme.setSkin(QStringLiteral("industrial"));
    theme.setColorScheme(QStringLiteral("dark"));
    const QVariantList totals{QVariantMap{{"category", "cache"}, {"bytes", 4000}},
                              QVariantMap{{"category", "logs"}, {"bytes", 1000}}};
    // The theme is captured by reference and shared by the dials, so a change to it below shows in
    // the next key without changing this helper.
    const auto keyOf = [&](const std::function<void(DialKey &)> &set) {
        DialKey dial;
        dial.setTheme(&theme);
        dial.setTotals(totals);
        dial.setTotalBytes(5000);
        set(dial);
        return dial.key();
    };
    const QString base = keyOf([](DialKey &) {});
    ASSERT_FALSE(base.isEmpty());
    EXPECT_EQ(keyOf([](DialKey &) {}), base);
    // Without a theme there are no colours to describe, and the dial is expected to have no key.
    EXPECT_TRUE(keyOf([](DialKey &d) { d.setTheme(nullptr); }).isEmpty());

    const std::pair<const char *, std::function<void(DialKey &)>> changes[] = {
        {"total", [](DialKey &d) { d.setTotalBytes(5001); }},
        {"shares", [&](DialKey &d) { d.setTotals(totals.mid(0, 1)); }},
        {"progress", [](DialKey &d) { d.setProgress(0.25); }},
        {"overhang", [](DialKey &d) { d.setOverhang(6); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        EXPECT_NE(keyOf(change), base);
    }
    // The theme's skin and scheme change its colours and tints.
    theme.setColorScheme(QStringLiteral("light"));
    EXPECT_NE(keyOf([](DialKey &) {}), base);
    // Back to the scheme of the base key, so that only the skin differs in the last comparison.
    theme.setColorScheme(QStringLiteral("dark"));
    theme.setSkin(QStringLiteral("steam"));
    EXPECT_NE(keyOf([](DialKey &) {}), base);
}
