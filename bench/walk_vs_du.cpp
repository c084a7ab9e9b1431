// Sizes a large folder tree with FileSize::directoryStats and with `du`, in one run, and
// checks the byte total against the allocated sizes that `find` reports.
//
//   walk_vs_du [folder] [--files N] [--rounds R]
//
// The tree (default /tmp/corvane-bench-walk, about 200,000 files) is generated when absent:
// nested folders, deterministic sizes, sparse and empty files, hidden files, and symbolic
// links to files and to folders (including one back to the top, a loop if followed).

#include "Services/FileSize.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeSized(const QByteArray &path, qint64 size, bool sparse)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    if (sparse) {
        ok = ::ftruncate(fd, size) == 0;
    } else {
        static const std::vector<char> block(256 * 1024, 'c');
        for (qint64 left = size; ok && left > 0;) {
            const auto chunk = std::min<qint64>(left, qint64(block.size()));
            ok = ::write(fd, block.data(), size_t(chunk)) == chunk;
            left -= chunk;
        }
    }
    return ::close(fd) == 0 && ok;
}

bool generate(const QString &root, int fileCount)
{
    std::printf("generating %d files under %s …\n", fileCount, qPrintable(root));
    std::fflush(stdout);
    quint32 seed = 20240601;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < fileCount; ++i) {
        // 20 × 25 × 40 folders of ten files, every 64th file two levels deeper.
        QString folder = QString("%1/a%2/b%3/c%4").arg(root).arg(i % 20).arg((i / 20) % 25).arg((i / 500) % 40);
        if (i % 64 == 0)
            folder += QString("/deep%1/deeper").arg(i % 7);
        if (!QDir().mkpath(folder))
            return false;
        const QString name = (i % 50 == 0 ? QString(".hidden%1") : QString("file%1.dat")).arg(i);
        const quint32 r = next();
        qint64 size = r % 12288;
        bool sparse = false;
        if (i % 500 == 0)
            size = 256 * 1024;
        else if (i % 40 == 0) {
            size = 1024 * 1024;
            sparse = true;
        } else if (i % 33 == 0)
            size = 0;
        if (!writeSized(QFile::encodeName(folder + "/" + name), size, sparse))
            return false;
        if (i % 97 == 0)
            ::symlink(QFile::encodeName(name).constData(), QFile::encodeName(folder + QString("/link%1").arg(i)).constData());
        if (i % 1999 == 0)
            ::symlink(QFile::encodeName(root).constData(), QFile::encodeName(folder + QString("/top%1").arg(i)).constData());
    }
    return true;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

template <class F>
double best(int rounds, F &&work)
{
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, seconds(timer));
    }
    return fastest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString root = QStringLiteral("/tmp/corvane-bench-walk");
    int fileCount = 200000;
    int rounds = 5;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            fileCount = args[++i].toInt();
        else if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else
            root = args[i];
    }
    const QString readyMark = root + ".ready";
    if (!QFile::exists(readyMark)) {
        QDir(root).removeRecursively();
        if (!generate(root, fileCount)) {
            std::fprintf(stderr, "could not generate the tree under %s\n", qPrintable(root));
            return 1;
        }
        QFile mark(readyMark);
        if (!mark.open(QIODevice::WriteOnly))
            return 1;
    }

    // Warm the cache with each tool once.
    FileSize::DirectoryStats stats = FileSize::directoryStats(root, [] { return false; });
    run("du", {"-s", "-B1", root});

    const double walkTime = best(rounds, [&] { stats = FileSize::directoryStats(root, [] { return false; }); });
    qint64 visited = 0;
    const double countingTime = best(rounds, [&] {
        visited = 0;
        FileSize::directoryStats(root, [] { return false; }, [&] { ++visited; });
    });
    qint64 pathBytes = 0;
    const double pathTime = best(rounds, [&] {
        pathBytes = 0;
        FileSize::directoryStats(root, [] { return false; }, [&](const QString &path) { pathBytes += path.size(); });
    });
    QByteArray duOutput;
    const double duTime = best(rounds, [&] { duOutput = run("du", {"-s", "-B1", root}); });

    // Independent sum: allocated 512-byte blocks of every regular file.
    qint64 expectedBytes = 0;
    qint64 expectedFiles = 0;
    const QByteArray blocks = run("find", {root, "-type", "f", "-printf", "%b\\n"});
    for (const QByteArray &line : blocks.split('\n')) {
        if (line.isEmpty())
            continue;
        expectedBytes += line.toLongLong() * 512;
        ++expectedFiles;
    }

    std::printf("tree: %s (%lld files, %lld entries)\n", qPrintable(root), qlonglong(stats.files), qlonglong(visited));
    std::printf("directoryStats:              %8.1f ms  bytes=%lld complete=%s\n", walkTime * 1e3,
                qlonglong(stats.bytes), stats.isComplete ? "yes" : "no");
    std::printf("directoryStats, counting:    %8.1f ms\n", countingTime * 1e3);
    std::printf("directoryStats, with paths:  %8.1f ms\n", pathTime * 1e3);
    std::printf("du -s -B1:                   %8.1f ms  (%s, folders included)\n", duTime * 1e3,
                duOutput.split('\t').value(0).constData());
    std::printf("ratio walk/du:               %8.2f\n", walkTime / duTime);
    const bool match = stats.bytes == expectedBytes && stats.files == expectedFiles && stats.isComplete;
    std::printf("find -type f sum:            bytes=%lld files=%lld → %s\n", qlonglong(expectedBytes),
                qlonglong(expectedFiles), match ? "match" : "MISMATCH");
    return match ? 0 : 2;
}
