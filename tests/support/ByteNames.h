#pragma once

#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/TreeRemover.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace ByteNames {

// Names that hold the bytes EF BB BF (U+FEFF): alone, leading, inside, and right after a byte
// that is not UTF-8, beside the plain name a decoder that skips a byte-order mark turns them
// into. A file and a folder of each name must stay distinct from the others.
inline const QList<QByteArray> &byteOrderMarkNames()
{
    static const QList<QByteArray> names = {
        "\xef\xbb\xbf",     "\xef\xbb\xbf keep.txt",     "keep.txt", "\xef\xbb\xbf\xef\xbb\xbf", "a\xef\xbb\xbf.log",
        "\xe9\xef\xbb\xbf", "\xe9\xef\xbb\xbf keep.txt",
    };
    return names;
}

// The paths' bytes as hex, sorted, for readable comparisons.
inline QStringList hexList(const QSet<QByteArray> &paths)
{
    QStringList out;
    for (const QByteArray &path : paths)
        out << QString::fromLatin1(path.toHex(' '));
    out.sort();
    return out;
}

// Removes a fixture tree by its bytes: QTemporaryDir decodes names on its way and misses what
// is not UTF-8 or begins with U+FEFF.
inline void removeTree(const QString &path)
{
    const int parent = ::open(NativePath::encode(Paths::parent(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    TreeRemover::removeEntry(parent, NativePath::encode(Paths::lastComponent(path)), path);
    ::close(parent);
}

// Removes a fixture tree by its bytes when the test ends, however it ends.
struct RemovedAtEnd
{
    explicit RemovedAtEnd(QString tree) : path(std::move(tree)) { }
    RemovedAtEnd(const RemovedAtEnd &) = delete;
    RemovedAtEnd &operator=(const RemovedAtEnd &) = delete;
    ~RemovedAtEnd() { removeTree(path); }
    QString path;
};

} // namespace ByteNames
