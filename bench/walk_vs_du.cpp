// Sizes large folder trees with FileSize::directoryStats and with `du -s` and `gdu -n -p`,
// alternating the commands after a warm-up right before each pair, and checks the byte total
// against the allocated sizes that `find` reports. The walk runs with the chosen threads and
// with one thread; each row prints its median ratio to du of the same run with the goal
// beside it, the processor time per entry of the walk and of du, and the walk's peak memory.
//
//   walk_vs_du [--parent DIR] [--files N[,N…]] [--rounds R] [--threads T]
//
// Each tree lives in a folder of its own, DIR/corvane-bench-walk-N (DIR defaults to /tmp),
// generated when absent: nested folders, deterministic sizes, sparse and empty files, hidden
// files, and symbolic links to files and to folders (including one back to the top, a loop if
// followed). A tree carries a marker file written when it was generated; a folder of that name
// without the marker is refused, and nothing is ever deleted.

#include "Platform/FolderWalker.h"
#include "Services/FileSize.h"
#include "Platform/NativePath.h"
#include "support/ProcessStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include <fcntl.h>
#include <malloc.h>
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
        if (!QDir().mkpath(folder)) // text path: fixture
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
        if (!writeSized(NativePath::encode(folder + "/" + name), size, sparse))
            return false;
        if (i % 97 == 0)
            ::symlink(NativePath::encode(name).constData(),
                      NativePath::encode(folder + QString("/link%1").arg(i)).constData());
        if (i % 1999 == 0)
            ::symlink(NativePath::encode(root).constData(),
                      NativePath::encode(folder + QString("/top%1").arg(i)).constData());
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

// Runs a command and hands its output to `take` as it arrives, so that long listings are
// never held whole (they would stay in the heap and count in the next tree's peak).
template <class Take>
void runStreaming(const QString &program, const QStringList &arguments, Take &&take)
{
    QProcess process;
    process.setReadChannel(QProcess::StandardOutput);
    process.start(program, arguments);
    char chunk[16384];
    for (;;) {
        const qint64 n = process.read(chunk, sizeof chunk);
        if (n > 0)
            take(chunk, n);
        else if (!process.waitForReadyRead(-1) && process.bytesAvailable() == 0)
            return; // ended, everything read
    }
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

template <class F>
double timed(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return seconds(timer);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char markerName[] = ".corvane-bench-tree";

// The tree for `fileCount` files below `parent`: generated when the folder is absent, used
// when it carries our marker, refused otherwise.
bool prepareTree(const QString &root, int fileCount)
{
    const QString marker = root + "/" + markerName;
    if (QFileInfo::exists(marker)) // text path: fixture
        return true;
    if (QFileInfo::exists(root) || QFileInfo(root).isSymLink()) { // text path: fixture
        std::fprintf(stderr, "%s exists but was not made by this benchmark (no %s); refusing to use it\n",
                     qPrintable(root), markerName);
        return false;
    }
    if (!QDir().mkdir(root) || !generate(root, fileCount)) { // text path: fixture
        std::fprintf(stderr, "could not generate the tree under %s\n", qPrintable(root));
        return false;
    }
    QFile mark(marker); // text path: fixture
    return mark.open(QIODevice::WriteOnly) && mark.write(QByteArray::number(fileCount) + "\n") > 0;
}

// Processor time of this process (all its threads) and of its waited-for children, in seconds.
double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Peak resident memory since the last reset, in bytes; resetPeak() starts a new peak.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs")); // text path: fixture
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

const char *verdict(double value, double goal)
{
    return value <= goal ? "met" : "NOT met";
}

QString load()
{
    QFile file("/proc/loadavg"); // text path: fixture
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2) : QString("?");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString parent = QStringLiteral("/tmp");
    QList<int> fileCounts{50000, 100000, 200000};
    int rounds = 5;
    int threads = 0;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size()) {
            fileCounts.clear();
            for (const QString &count : args[++i].split(','))
                fileCounts << count.toInt();
        } else if (args[i] == "--rounds" && i + 1 < args.size()) {
            rounds = std::max(1, args[++i].toInt());
        } else if (args[i] == "--threads" && i + 1 < args.size()) {
            threads = args[++i].toInt();
        } else if (args[i] == "--parent" && i + 1 < args.size()) {
            parent = args[++i];
        } else {
            std::fprintf(stderr, "usage: walk_vs_du [--parent DIR] [--files N[,N…]] [--rounds R] [--threads T]\n");
            return 1;
        }
    }
    const bool haveGdu = !QStandardPaths::findExecutable("gdu").isEmpty();
    const int usedThreads = threads > 0 ? threads : ParallelFolderWalker::defaultThreadCount();
    const FileSize::WalkOptions options{usedThreads, std::nullopt};
    const FileSize::WalkOptions oneThread{1, std::nullopt};
    bool allMatch = true;
    for (const int fileCount : fileCounts) {
        const QString root = QString("%1/corvane-bench-walk-%2").arg(parent).arg(fileCount);
        if (!prepareTree(root, fileCount))
            return 1;
        FileSize::DirectoryStats stats;
        const auto walkWith = [&](const FileSize::WalkOptions &walkOptions) {
            stats = FileSize::directoryStats(
                root, [] { return false; }, {}, walkOptions);
        };
        const auto walk = [&] { walkWith(options); };
        const auto walk1 = [&] { walkWith(oneThread); };
        const auto du = [&] { run("du", {"-s", "-B1", root}); };
        const auto gdu = [&] { run("gdu", {"-n", "-p", root}); };
        std::vector<double> walkVsDu, walk1VsDu, walkVsGdu, walkTimes, walk1Times, duTimes, gduTimes;
        std::vector<double> walkCpu, walk1Cpu, duCpu;
        // The peak of these walks, not of what earlier trees left in the heap.
        ::malloc_trim(0);
        resetPeak();
        for (int round = 0; round < rounds; ++round) {
            // Warm-up right before each pair: cached pages unread for a while are dropped here.
            walk();
            du();
            double cpu = cpuSeconds(RUSAGE_SELF);
            const double w = timed(walk);
            walkCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu);
            cpu = cpuSeconds(RUSAGE_CHILDREN);
            const double d = timed(du);
            duCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
            cpu = cpuSeconds(RUSAGE_SELF);
            const double w1 = timed(walk1);
            walk1Cpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu);
            walkTimes.push_back(w);
            walk1Times.push_back(w1);
            duTimes.push_back(d);
            walkVsDu.push_back(w / d);
            walk1VsDu.push_back(w1 / d);
            if (haveGdu) {
                gdu();
                const double g = timed(gdu), w2 = timed(walk);
                gduTimes.push_back(g);
                walkVsGdu.push_back(w2 / g);
            }
        }
        const qint64 peak = ProcessStatus::bytes("VmHWM");

        // Independent sum: allocated 512-byte blocks of every regular file.
        qint64 expectedBytes = 0;
        qint64 expectedFiles = 0;
        qint64 number = 0;
        runStreaming("find", {root, "-type", "f", "-printf", "%b\\n"}, [&](const char *data, qint64 size) {
            for (qint64 i = 0; i < size; ++i) {
                if (data[i] == '\n') {
                    expectedBytes += number * 512;
                    ++expectedFiles;
                    number = 0;
                } else {
                    number = number * 10 + (data[i] - '0');
                }
            }
        });
        const bool match = stats.bytes == expectedBytes && stats.files == expectedFiles && stats.isComplete;
        allMatch = allMatch && match;

        // Entries: the files and the folders and links beside them, counted by find.
        qint64 entries = 0;
        runStreaming("find", {root, "-printf", "x"}, [&](const char *, qint64 size) { entries += size; });
        const auto perEntry = [entries](const std::vector<double> &cpu) { return median(cpu) / double(entries) * 1e6; };
        std::printf("tree %s: %lld files, %lld entries, threads %d, load %s\n", qPrintable(root),
                    qlonglong(stats.files), qlonglong(entries), usedThreads, qPrintable(load()));
        std::printf("  directoryStats  median %8.1f ms   cpu %.2f µs/entry\n", median(walkTimes) * 1e3,
                    perEntry(walkCpu));
        std::printf("  one thread      median %8.1f ms   cpu %.2f µs/entry\n", median(walk1Times) * 1e3,
                    perEntry(walk1Cpu));
        std::printf("  du -s -B1       median %8.1f ms   cpu %.2f µs/entry\n", median(duTimes) * 1e3, perEntry(duCpu));
        std::printf("  walk/du          median %.2f (min %.2f)   goal <= 0.15   %s\n", median(walkVsDu),
                    *std::min_element(walkVsDu.begin(), walkVsDu.end()), verdict(median(walkVsDu), 0.15));
        std::printf("  one thread/du    median %.2f (min %.2f)   goal <= 0.7    %s\n", median(walk1VsDu),
                    *std::min_element(walk1VsDu.begin(), walk1VsDu.end()), verdict(median(walk1VsDu), 0.7));
        std::printf("  one thread cpu/du cpu  %.2f   goal < 1 (cheaper per entry)   %s\n",
                    median(walk1Cpu) / median(duCpu), median(walk1Cpu) < median(duCpu) ? "met" : "NOT met");
        std::printf("  peak memory      %.1f MB (bench process, walks included)   goal <= 16 MB   %s\n",
                    double(peak) / 1048576.0, verdict(double(peak) / 1048576.0, 16.0));
        if (haveGdu)
            std::printf("  gdu -n -p       median %8.1f ms   walk/gdu median %.2f (min %.2f)\n", median(gduTimes) * 1e3,
                        median(walkVsGdu), *std::min_element(walkVsGdu.begin(), walkVsGdu.end()));
        else
            std::printf("  gdu not installed\n");
        std::printf("  find -type f sum: bytes=%lld → %s\n", qlonglong(expectedBytes), match ? "match" : "MISMATCH");
        std::fflush(stdout);
    }
    return allMatch ? 0 : 2;
}
