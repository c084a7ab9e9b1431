// Duplicate search over one folder, timed, with its groups written as sorted path lists.
//
//   duplicates_bench FOLDER [--min BYTES] [--max-files N] [--threads N] [--groups-out FILE]
//       Runs the duplicate stage on FOLDER and prints groups, files, copies offered,
//       reclaimable bytes and the time taken. The groups (every file of each set, the kept
//       one included) go to FILE, one path a line, paths sorted, groups sorted and separated
//       by blank lines, the form that jdupes and rmlint's fdupes output use.
//   duplicates_bench --generate FOLDER [--files N] [--megabytes M] [--seed S]
//       Builds a test tree (see generateTree).
//   duplicates_bench --normalize FILE [--min BYTES]
//       Reads groups in that form and prints each as its sorted distinct "device:inode"
//       list (files below BYTES dropped, groups of fewer than two distinct files dropped),
//       sorted, one group a line: what two tools must agree on when one lists every name of
//       a hard-linked file and another only one.

#include "Foundation/Saturating.h"
#include "Services/DuplicateScanner.h"
#include "Foundation/Formatting.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Arguments
{
    QString mode = QStringLiteral("scan");
    QString path;
    qint64 minimumSize = DuplicateScanner::standardMinimumSize;
    qint64 maximumFiles = 1000000;
    int threads = 0;
    QString groupsOut;
    qint64 files = 20000;
    qint64 megabytes = 2048;
    quint64 seed = 20240601;
};

[[noreturn]] void usage()
{
    std::fputs("usage: duplicates_bench FOLDER [--min BYTES] [--max-files N] [--threads N] [--groups-out FILE]\n"
               "       duplicates_bench --generate FOLDER [--files N] [--megabytes M] [--seed S]\n"
               "       duplicates_bench --normalize FILE [--min BYTES]\n",
               stderr);
    std::exit(2);
}

Arguments parse(const QStringList &args)
{
    Arguments out;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                usage();
            return args[++i];
        };
        if (arg == QLatin1String("--generate") || arg == QLatin1String("--normalize")) {
            out.mode = arg.mid(2);
            out.path = value();
        } else if (arg == QLatin1String("--min")) {
            out.minimumSize = value().toLongLong();
        } else if (arg == QLatin1String("--max-files")) {
            out.maximumFiles = value().toLongLong();
        } else if (arg == QLatin1String("--threads")) {
            out.threads = value().toInt();
        } else if (arg == QLatin1String("--groups-out")) {
            out.groupsOut = value();
        } else if (arg == QLatin1String("--files")) {
            out.files = value().toLongLong();
        } else if (arg == QLatin1String("--megabytes")) {
            out.megabytes = value().toLongLong();
        } else if (arg == QLatin1String("--seed")) {
            out.seed = value().toULongLong();
        } else if (!arg.startsWith(QLatin1String("--")) && out.path.isEmpty()) {
            out.path = arg;
        } else {
            usage();
        }
    }
    if (out.path.isEmpty())
        usage();
    return out;
}

// ---------------------------------------------------------------------------------------
// Scan

int runScan(const Arguments &args)
{
    const QString root = QDir(args.path).absolutePath(); // text path: fixture
    DuplicateScanner::Options options;
    options.threads = args.threads;

    QElapsedTimer timer;
    timer.start();
    // What DuplicateScanner::scan does, keeping the full sets for the listing.
    const auto sets = DuplicateScanner::findDuplicateSets({root}, args.minimumSize, args.maximumFiles, {}, options);
    const QList<JunkItem> items = sets ? DuplicateScanner::itemsForSets(*sets) : QList<JunkItem>();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!sets)
        return 1;

    // Every copy itemsForSets would offer without the cap (each set's files after the first
    // with a single link), counted without making items for them.
    qint64 files = 0;
    qint64 copies = 0;
    qint64 bytes = 0;
    for (const auto &set : *sets) {
        files = saturatingAdd(files, set.size());
        for (qsizetype i = 1; i < set.size(); ++i) {
            if (set[i].linkCount > 1)
                continue;
            ++copies;
            bytes = saturatingAdd(bytes, set[i].allocatedSize);
        }
    }

    std::printf("groups %lld\nfiles %lld\ncopies %lld\nitems %lld\nbytes %lld (%s)\ntime %.3f s\n",
                static_cast<long long>(sets->size()), static_cast<long long>(files), static_cast<long long>(copies),
                static_cast<long long>(items.size()), static_cast<long long>(bytes), qPrintable(formatByteCount(bytes)),
                seconds);

    if (!args.groupsOut.isEmpty()) {
        std::vector<std::vector<QString>> groups;
        for (const auto &set : *sets) {
            std::vector<QString> paths;
            for (const auto &entry : set)
                paths.push_back(entry.url);
            std::sort(paths.begin(), paths.end());
            groups.push_back(std::move(paths));
        }
        std::sort(groups.begin(), groups.end());
        QSaveFile out(args.groupsOut); // text path: fixture
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (g > 0)
                out.write("\n");
            for (const QString &path : groups[g])
                out.write(NativePath::encode(path) + '\n');
        }
        if (!out.commit())
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Normalise another tool's groups

int runNormalize(const Arguments &args)
{
    QFile in(args.path); // text path: fixture
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    std::set<std::vector<std::string>> groups;
    std::set<std::string> current;
    const auto flush = [&] {
        if (current.size() >= 2)
            groups.insert(std::vector<std::string>(current.begin(), current.end()));
        current.clear();
    };
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty()) {
            flush();
            continue;
        }
        struct stat st;
        if (::stat(line.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < args.minimumSize)
            continue;
        current.insert(std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino));
    }
    flush();
    for (const auto &group : groups) {
        std::string text;
        for (const auto &id : group)
            text += (text.empty() ? "" : " ") + id;
        std::printf("%s\n", text.c_str());
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Test tree

class Generator
{
public:
    Generator(const QString &root, quint64 seed) : m_root(root), m_random(seed) { }

    // Content is a pure function of (key, size, tailKey): equal keys give equal files;
    // a different tailKey changes only the bytes after the first 64 KiB.
    bool write(const QString &relative, quint64 key, qint64 size, quint64 tailKey, qint64 mtime)
    {
        const QString path = m_root + QLatin1Char('/') + relative;
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/')))); // text path: fixture
        const int fd = ::open(NativePath::encode(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        m_buffer.resize(1 << 20);
        bool ok = true;
        for (qint64 offset = 0; offset < size && ok;) {
            const qint64 piece = std::min<qint64>(qint64(m_buffer.size()), size - offset);
            fill(key, offset, piece, tailKey);
            ok = ::write(fd, m_buffer.data(), std::size_t(piece)) == piece;
            offset += piece;
        }
        const struct timespec times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
        ok = ::futimens(fd, times) == 0 && ok;
        ::close(fd);
        m_bytes += size;
        ++m_files;
        return ok;
    }

    bool link(const QString &existing, const QString &relative)
    {
        const QString path = m_root + QLatin1Char('/') + relative;
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/')))); // text path: fixture
        ++m_files;
        return ::link(NativePath::encode(m_root + QLatin1Char('/') + existing).constData(),
                      NativePath::encode(path).constData())
               == 0;
    }

    std::mt19937_64 &random() { return m_random; }
    qint64 bytes() const { return m_bytes; }
    qint64 files() const { return m_files; }

private:
    void fill(quint64 key, qint64 offset, qint64 length, quint64 tailKey)
    {
        auto *words = reinterpret_cast<quint64 *>(m_buffer.data());
        for (qint64 i = 0; i < (length + 7) / 8; ++i) {
            const qint64 position = offset + i * 8;
            quint64 z = (key * 0x9e3779b97f4a7c15ULL) ^ quint64(position) ^ (position >= 65536 ? tailKey << 32 : 0);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            words[i] = z ^ (z >> 31);
        }
    }

    QString m_root;
    std::mt19937_64 m_random;
    std::vector<char> m_buffer;
    qint64 m_bytes = 0;
    qint64 m_files = 0;
};

// About `files` files of which about a twelfth are 1 MiB or larger and together make up
// about `megabytes`; the rest are small files (1 to 16 KiB) that the 1 MiB minimum leaves
// out. A third of the files in both classes are copies of others (up to three copies each,
// some with another name); among the large files sizes repeat often (4 KiB steps), some
// pairs share size and first 64 KiB but differ further on, and some files are hard links.
// Folders are nested up to five levels.
int runGenerate(const Arguments &args)
{
    const QString root = QDir(args.path).absolutePath(); // text path: fixture
    Generator gen(root, args.seed);
    auto &rnd = gen.random();
    const auto folder = [&rnd](int index) {
        QString path = QStringLiteral("d%1").arg(index % 40);
        const int depth = int(rnd() % 5);
        for (int level = 0; level < depth; ++level)
            path += QStringLiteral("/s%1").arg(rnd() % 6);
        return path;
    };
    const auto mtime = [&rnd] { return qint64(1500000000 + rnd() % 200000000); };

    const qint64 largeCount = std::max<qint64>(args.files / 12, 8);
    const qint64 smallCount = std::max<qint64>(args.files - largeCount, 0);
    const qint64 largeBytes = args.megabytes * 1048576;
    const qint64 averageLarge = std::max<qint64>(largeBytes / largeCount, 1048576 + 4096);
    const qint64 spread = std::max<qint64>((averageLarge - 1048576) / 4096, 1); // in 4 KiB steps

    struct Made
    {
        QString path;
        quint64 key;
        qint64 size;
    };
    const auto makeClass = [&](qint64 count, bool large, int &serial) {
        const qint64 originals = count * 2 / 3;
        std::vector<Made> made;
        for (qint64 i = 0; i < originals; ++i) {
            const qint64 size =
                large ? 1048576 + qint64(rnd() % quint64(2 * spread + 1)) * 4096 : 1024 + qint64(rnd() % (15 * 1024));
            const quint64 key = rnd();
            const QString path = folder(serial) + QStringLiteral("/f%1.bin").arg(serial);
            ++serial;
            if (!gen.write(path, key, size, 0, mtime()))
                return false;
            made.push_back({path, key, size});
        }
        qint64 extra = count - originals;
        // Pairs that agree on size and first 64 KiB only.
        const qint64 nearMisses = large ? std::min<qint64>(extra / 6, qint64(made.size())) : 0;
        for (qint64 i = 0; i < nearMisses; ++i, --extra) {
            const Made &base = made[std::size_t(rnd() % made.size())];
            const QString path = folder(serial) + QStringLiteral("/near%1.bin").arg(serial);
            ++serial;
            if (!gen.write(path, base.key, base.size, 1 + rnd() % 1000, mtime()))
                return false;
        }
        // Hard links to some originals.
        const qint64 links = large ? std::min<qint64>(extra / 10, qint64(made.size())) : 0;
        for (qint64 i = 0; i < links; ++i, --extra) {
            const Made &base = made[std::size_t(rnd() % made.size())];
            if (!gen.link(base.path, folder(serial) + QStringLiteral("/link%1.bin").arg(serial)))
                return false;
            ++serial;
        }
        // Copies: a third of the originals get one to three copies.
        while (extra > 0) {
            const Made &base = made[std::size_t(rnd() % made.size())];
            const int copies = 1 + int(rnd() % 3);
            for (int c = 0; c < copies && extra > 0; ++c, --extra) {
                const QString path = folder(serial) + QStringLiteral("/copy%1.bin").arg(serial);
                ++serial;
                if (!gen.write(path, base.key, base.size, 0, mtime()))
                    return false;
            }
        }
        return true;
    };
    int serial = 0;
    if (!makeClass(largeCount, true, serial) || !makeClass(smallCount, false, serial)) {
        std::fprintf(stderr, "could not write below %s\n", qPrintable(root));
        return 1;
    }
    std::printf("generated %lld files, %lld bytes under %s\n", static_cast<long long>(gen.files()),
                static_cast<long long>(gen.bytes()), qPrintable(root));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Arguments args = parse(app.arguments());
    if (args.mode == QLatin1String("generate"))
        return runGenerate(args);
    if (args.mode == QLatin1String("normalize"))
        return runNormalize(args);
    return runScan(args);
}
