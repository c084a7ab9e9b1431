/*
 * Builds files, folders, links and bundles with chosen sizes and times for scan tests, and turns
 * results into sorted lists that compare simply. The builders return false at the first step that
 * fails and may leave part of their work behind. The probe's hooks write back into the probe
 * itself, which must therefore outlive them and stay in place.
 */
#include "StagesFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool makeParent(const QString &path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

} // namespace

bool stagesWriteFile(const QString &path, qint64 size)
{
    if (!makeParent(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray chunk(64 * 1024, 'x');
    // The last part may be shorter: 100,000 bytes go out as 65,536 and then 34,464. Size 0 leaves
    // an empty file.
    for (qint64 left = size; left > 0; left -= chunk.size()) {
        const qint64 part = std::min<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), part) != part)
            return false;
    }
    // Flushing here turns a late write error into false; the destructor would hide it.
    return file.flush();
}

bool stagesWriteSparseFile(const QString &path, qint64 size)
{
    if (!makeParent(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && ::ftruncate(file.handle(), size) == 0;
}

bool stagesMakeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

bool stagesMakeLink(const QString &target, const QString &link)
{
    return makeParent(link)
           && ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool stagesSetModified(const QString &path, const QDateTime &when, long extraNanoseconds)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    qint64 seconds = ms / 1000;
    long nanoseconds = long(ms % 1000) * 1'000'000 + extraNanoseconds;
    // A timespec needs nanoseconds from 0 up, but times before 1970 give a negative remainder:
    // -1500 ms splits into -1 s and -500,000,000 ns, and the borrow makes that -2 s and
    // 500,000,000 ns.
    if (nanoseconds < 0) {
        seconds -= 1;
        nanoseconds += 1'000'000'000;
    }
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

qint64 stagesAllocatedSize(const QString &path)
{
    // lstat measures a link itself, not its target.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_blocks) * 512;
}

bool stagesMakeAppBundle(const QString &bundlePath, const std::optional<QString> &identifier)
{
    QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n";
    // The identifier goes in without XML escaping, so it must hold no ampersand or angle bracket.
    // An empty one still writes the key, unlike none.
    if (identifier)
        plist += "  <key>CFBundleIdentifier</key>\n  <string>" + identifier->toUtf8() + "</string>\n";
    plist += "  <key>CFBundleName</key>\n  <string>Fixture</string>\n</dict>\n</plist>\n";
    const QString path = bundlePath + QStringLiteral("/Contents/Info.plist");
    if (!makeParent(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(plist) == plist.size();
}

std::vector<std::string> stagesSorted(const QStringList &paths)
{
    std::vector<std::string> out;
    for (const QString &path : paths)
        out.push_back(path.toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> stagesItemPaths(const ScanOutcome &outcome)
{
    QStringList paths;
    for (const JunkItem &item : outcome.items)
        paths << item.url;
    return stagesSorted(paths);
}

ScanHooks StagesHookProbe::hooks()
{
    ScanHooks out;
    out.isCancelled = [this] {
        // Counted before the question, so a cancelWhen that tests polls >= 3 cancels on the third
        // poll; with none set, nothing is cancelled.
        ++polls;
        return cancelWhen && cancelWhen(*this);
    };
    out.visit = [this] { ++visits; };
    return out;
}
