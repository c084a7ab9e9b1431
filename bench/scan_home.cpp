// Runs the junk scan headless over one home folder with the shipped rule table and prints
// what it found and how long it took.
//
//   scan_home HOME [--rules PATH] [--rounds R] [--items K] [--stages] [--generate N]
//
// --rules     the rule table (default: Resources/Rules.json of this source tree)
// --rounds    scans to run; the fastest is reported (default 1)
// --items     also list the K largest items
// --stages    also run the leftover stage (the other stages need settings of their own)
// --generate  first fill HOME with about N cache files in the macOS-shaped and Linux-shaped
//             folders the rule table covers (only when HOME does not exist yet)
//
// The last line is machine-readable: "items=… bytes=… scan_seconds=…".

#include "Models/RuleCatalog.h"
#include "Services/ScanEngine.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString defaultRulesPath()
{
    // text path: fixture
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../Resources/Rules.json");
}

bool writeSized(const QString &path, qint64 size)
{
    static const std::vector<char> block(64 * 1024, 'c');
    const int fd = ::open(NativePath::encode(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qint64 left = size; ok && left > 0;) {
        const auto chunk = std::min<qint64>(left, qint64(block.size()));
        ok = ::write(fd, block.data(), size_t(chunk)) == chunk;
        left -= chunk;
    }
    return ::close(fd) == 0 && ok;
}

struct Area
{
    const char *folder; // below the home; %1 is replaced by a bucket number
    int share;          // parts per hundred of the files
    int buckets;
    bool old; // dated 30 days back (log rules have a minimum age)
};

// Cache folders that the shipped rules cover, macOS-shaped and Linux-shaped.
const Area areas[] = {
    {"Library/Caches/com.example.app%1/fsCachedData", 18, 40, false},
    {"Library/Caches/Google/Chrome/Default/Cache/Cache_Data/%1", 10, 16, false},
    {"Library/Caches/Homebrew/downloads/%1", 2, 4, false},
    {"Library/Logs/ExampleApp%1", 2, 10, true},
    {"Library/Application Support/Slack/Cache/Cache_Data/%1", 3, 8, false},
    {".cache/example-%1/data", 20, 30, false},
    {".cache/google-chrome/Default/Cache/Cache_Data/%1", 10, 16, false},
    {".cache/pip/http-v2/%1/b/c", 5, 16, false},
    {".npm/_cacache/content-v2/sha512/%1/ab", 14, 64, false},
    {".cargo/registry/cache/index.crates.io-6f17d22bba15001f/%1", 4, 4, false},
    {".cargo/registry/src/index.crates.io-6f17d22bba15001f/crate-%1/src", 4, 20, false},
    {".gradle/caches/modules-2/files-2.1/org.example%1/lib", 8, 20, false},
};

bool generate(const QString &home, int fileCount)
{
    std::printf("generating about %d files under %s …\n", fileCount, qPrintable(home));
    std::fflush(stdout);
    quint32 seed = 20240917;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const qint64 oldDate = QDateTime::currentSecsSinceEpoch() - 30 * 86'400;
    int written = 0;
    for (const Area &area : areas) {
        const int files = fileCount * area.share / 100;
        for (int i = 0; i < files; ++i) {
            const QString folder = home + QLatin1Char('/') + QString::fromUtf8(area.folder).arg(i % area.buckets);
            if (i < area.buckets && !QDir().mkpath(folder)) // text path: fixture
                return false;
            qint64 size = next() % 6000;
            if (i % 100 == 0)
                size = 200 * 1024;
            const QString path = folder + QStringLiteral("/f%1%2").arg(i).arg(i % 13 == 0 ? ".log" : "");
            if (!writeSized(path, size))
                return false;
            if (area.old) {
                const timespec times[2] = {{oldDate, 0}, {oldDate, 0}};
                ::utimensat(AT_FDCWD, NativePath::encode(path).constData(), times, 0);
            }
            ++written;
        }
        if (area.old) {
            for (int b = 0; b < area.buckets; ++b) {
                const QString folder = home + QLatin1Char('/') + QString::fromUtf8(area.folder).arg(b);
                const timespec times[2] = {{oldDate, 0}, {oldDate, 0}};
                ::utimensat(AT_FDCWD, NativePath::encode(folder).constData(), times, 0);
            }
        }
    }
    std::printf("wrote %d files\n", written);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString home;
    QString rulesPath = defaultRulesPath();
    int rounds = 1;
    int listed = 0;
    int generateCount = 0;
    bool stages = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--rules") && i + 1 < args.size())
            rulesPath = args[++i];
        else if (arg == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (arg == QLatin1String("--items") && i + 1 < args.size())
            listed = std::max(0, args[++i].toInt());
        else if (arg == QLatin1String("--generate") && i + 1 < args.size())
            generateCount = std::max(0, args[++i].toInt());
        else if (arg == QLatin1String("--stages"))
            stages = true;
        else if (!arg.startsWith(QLatin1String("--")))
            home = arg;
        else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(arg));
            return 64;
        }
    }
    if (home.isEmpty()) {
        std::fprintf(stderr,
                     "usage: scan_home HOME [--rules PATH] [--rounds R] [--items K] [--stages] [--generate N]\n");
        return 64;
    }
    home = QFileInfo(home).absoluteFilePath();                                             // text path: fixture
    if (generateCount > 0 && !QFileInfo::exists(home) && !generate(home, generateCount)) { // text path: fixture
        std::fprintf(stderr, "could not generate %s\n", qPrintable(home));
        return 1;
    }

    const auto catalog = RuleCatalog::load(rulesPath);
    if (!catalog) {
        std::fprintf(stderr, "rule table %s: %s\n", qPrintable(rulesPath), qPrintable(catalog.error().description()));
        return 1;
    }

    ScanSettings settings;
    settings.scanAppLeftovers = stages;
    const ScanEngine engine(home);
    ScanReport report;
    qint64 events = 0;
    double fastest = 1e300;
    for (int round = 0; round < rounds; ++round) {
        events = 0;
        QElapsedTimer timer;
        timer.start();
        report = engine.performScan(catalog.value().rules, settings, nullptr,
                                    [&events](const ScanEngine::Event &) { ++events; });
        fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e9);
    }

    qint64 bytes = 0;
    for (const JunkItem &item : report.items)
        bytes += item.allocatedSize;
    std::printf("home:      %s\n", qPrintable(home));
    std::printf("rules:     %lld (%s)\n", qlonglong(catalog.value().rules.size()), qPrintable(rulesPath));
    std::printf("items:     %lld, %lld bytes, %lld warnings, %lld events\n", qlonglong(report.items.size()),
                qlonglong(bytes), qlonglong(report.warnings.size()), qlonglong(events));
    std::printf("scan:      %.1f ms (fastest of %d)\n", fastest * 1e3, rounds);
    for (int i = 0; i < std::min<qsizetype>(listed, report.items.size()); ++i) {
        const JunkItem &item = report.items.at(i);
        std::printf("  %12lld  %-28s %s\n", qlonglong(item.allocatedSize), qPrintable(item.ruleID),
                    qPrintable(item.url));
    }
    std::printf("items=%lld bytes=%lld scan_seconds=%.6f\n", qlonglong(report.items.size()), qlonglong(bytes), fastest);
    return 0;
}
