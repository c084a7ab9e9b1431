/*
 * Keeps finished paintings as files that can be mapped straight into a QImage. find() runs on the
 * caller's thread and answers with a null image on any mismatch, while keep() hands the writing
 * and the trimming to a pool of one thread. Both derive the file from the key through fileName(),
 * and both rely on the same layout: a 4096-byte header page, then rows of four bytes a pixel
 * without padding. The start-up store is a bare shared pointer that this code neither creates nor
 * deletes.
 */
#include "Platform/Gui/PaintingStore.h"

#include "Platform/AppSupport.h"
#include "Platform/FileIO.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QJSValue>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char magic[8] = {'C', 'V', 'P', 'A', 'I', 'N', 'T', '1'};
// The pixels start on a page of their own, so that the file maps as it is.
constexpr qsizetype headerBytes = 4096;
constexpr QImage::Format storedFormat = QImage::Format_ARGB32_Premultiplied;
const QString suffix = QStringLiteral(".painting");

// The start of the header page, in the machine's own byte order. The key's UTF-8 bytes follow
// directly, which leaves them 4096 - 32 = 4064 bytes, and zeros fill the rest. A change to this
// layout needs another magic, or files already written would be read by the wrong rules.
struct Header
{
    char magic[8];
    quint32 width;
    quint32 height;
    quint32 bytesPerLine;
    quint32 format;
    quint32 keyBytes;
    quint32 reserved;
};
static_assert(sizeof(Header) == 32);

std::atomic<PaintingStore *> startupStore{nullptr};

// What munmap needs to release a found painting: the start of the whole mapping, which lies 4096
// bytes before the image's first pixel, and its length with the header included.
struct Mapping
{
    void *start;
    size_t length;
};

// The GNU build ID note of the running program, as hex; empty without one.
QByteArray programBuildId()
{
    QByteArray id;
    // Both ends of the callback return 1, which stops the iteration after its first object, so the
    // build ID of a loaded library is never taken for the program's.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *out) -> int {
            // The first object is the program itself.
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &header = info->dlpi_phdr[i];
                if (header.p_type != PT_NOTE)
                    continue;
                const auto *at = reinterpret_cast<const char *>(info->dlpi_addr + header.p_vaddr);
                const char *const end = at + header.p_memsz;
                while (at + sizeof(ElfW(Nhdr)) <= end) {
                    const auto *note = reinterpret_cast<const ElfW(Nhdr) *>(at);
                    const char *name = at + sizeof(ElfW(Nhdr));
                    // Name and descriptor are each padded to four bytes: a size of 4 stays 4, a
                    // size of 5 takes 8. The comparison below uses the unpadded descriptor size.
                    const char *desc = name + ((note->n_namesz + 3) & ~3u);
                    // A note that runs past its segment ends the walk through this segment only;
                    // the next program header is still tried.
                    if (desc + note->n_descsz > end)
                        break;
                    if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                        *static_cast<QByteArray *>(out) = QByteArray(desc, int(note->n_descsz)).toHex();
                        return 1;
                    }
                    at = desc + ((note->n_descsz + 3) & ~3u);
                }
            }
            return 1;
        },
        &id);
    return id;
}

} // namespace

PaintingStore::PaintingStore(QString folder, QByteArray identity, qint64 capacityBytes)
    : m_folder(std::move(folder)),
      m_identity(std::move(identity)),
      m_capacity(capacityBytes),
      m_writer(std::make_unique<QThreadPool>())
{
    // With one thread the jobs run one after another, so a trim never overlaps a write of the same
    // store.
    m_writer->setMaxThreadCount(1);
}

PaintingStore::~PaintingStore()
{
    // Queued jobs hold a bare pointer to this store and read its folder, identity and capacity, so
    // they must finish before the members go.
    waitForWrites();
}

QString PaintingStore::fileName(const QString &key) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The identity goes into the hash ahead of the key, so the same key under another identity
    // names another file. The name is 64 hex digits and the suffix, whatever characters the key
    // holds.
    hash.addData(m_identity);
    hash.addData(QByteArrayView("\n"));
    hash.addData(key.toUtf8());
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) + suffix;
}

QImage PaintingStore::find(const QString &key, const QSize &size) const
{
    const QByteArray keyBytes = key.toUtf8();
    // The key must fit in the header page behind the fields. keep() applies the same limit, so
    // such a key is neither written nor looked for.
    if (size.isEmpty() || keyBytes.size() > headerBytes - qsizetype(sizeof(Header)))
        return {};
    // Without blocking: a pipe under the name must not stall the frame.
    const int fd =
        ::open(NativePath::encode(fileName(key)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    // The exact size the file must have: for 200 by 100 pixels, 800 bytes a row and 80000 for the
    // pixels, so 84096 with the header page.
    const qsizetype length = headerBytes + bytesPerLine * size.height();
    struct stat info = {};
    char header[headerBytes];
    Header fields = {};
    // The order matters, as each test relies on those before it: the size is checked before the
    // header is read, the fields are copied out before they are compared, and the key's length is
    // matched before its bytes. The size check also keeps the mapping from reaching past the end
    // of the file as it was then.
    const bool matches = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == length
                         && ::pread(fd, header, headerBytes, 0) == headerBytes
                         && (std::memcpy(&fields, header, sizeof fields), true)
                         && std::memcmp(fields.magic, magic, sizeof magic) == 0 && fields.width == quint32(size.width())
                         && fields.height == quint32(size.height()) && fields.bytesPerLine == quint32(bytesPerLine)
                         && fields.format == quint32(storedFormat) && fields.keyBytes == quint32(keyBytes.size())
                         && std::memcmp(header + sizeof(Header), keyBytes.constData(), size_t(keyBytes.size())) == 0;
    void *start = matches ? ::mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    // A file found is a file used: it stays among the most recent.
    if (start != MAP_FAILED)
        ::futimens(fd, nullptr);
    ::close(fd);
    if (start == MAP_FAILED)
        return {};
    // The image reads the mapped pages directly, and the cleanup function unmaps them once the
    // last QImage sharing them is gone. The mapping outlives the closed descriptor, and a file
    // unlinked by trim() meanwhile stays readable through it. As the pixels are passed as const, a
    // QImage that is written to makes its own copy first.
    return QImage(
        static_cast<const uchar *>(start) + headerBytes, size.width(), size.height(), bytesPerLine, storedFormat,
        [](void *info) {
            const auto *own = static_cast<Mapping *>(info);
            ::munmap(own->start, own->length);
            delete own;
        },
        new Mapping{start, size_t(length)});
}

void PaintingStore::keep(const QString &key, const QImage &image)
{
    if (image.isNull() || image.format() != storedFormat || image.sizeInBytes() < smallestBytes
        || key.toUtf8().size() > headerBytes - qsizetype(sizeof(Header)))
        return;
    // The job holds its own QImage, which shares the pixels by reference count: the caller may
    // drop its image at once, and painting on it later detaches it from this one.
    m_writer->start([this, key, image] {
        write(key, image);
        trim();
    });
}

void PaintingStore::waitForWrites()
{
    m_writer->waitForDone();
}

void PaintingStore::write(const QString &key, const QImage &image) const
{
    if (AppSupport::makePath(m_folder))
        return;
    // The replacing rename would follow a link under the name to its target; anything there but
    // a file of the store's own stays as it is.
    const QString path = fileName(key);
    struct stat existing = {};
    if (::lstat(NativePath::encode(path).constData(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return;
    const QByteArray keyBytes = key.toUtf8();
    const qsizetype bytesPerLine = qsizetype(image.width()) * 4;
    // Zero-filled at full size, so the bytes between the end of the key and the first pixel are
    // defined.
    QByteArray content(headerBytes + bytesPerLine * image.height(), '\0');
    Header fields = {};
    std::memcpy(fields.magic, magic, sizeof magic);
    fields.width = quint32(image.width());
    fields.height = quint32(image.height());
    fields.bytesPerLine = quint32(bytesPerLine);
    fields.format = quint32(storedFormat);
    fields.keyBytes = quint32(keyBytes.size());
    std::memcpy(content.data(), &fields, sizeof fields);
    std::memcpy(content.data() + sizeof fields, keyBytes.constData(), size_t(keyBytes.size()));
    // Row by row, because the source image may have a longer stride than the four bytes a pixel
    // that the file uses.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(content.data() + headerBytes + y * bytesPerLine, image.constScanLine(y), size_t(bytesPerLine));
    FileIO::writeAtomically(path, content);
}

void PaintingStore::trim() const
{
    struct Entry
    {
        QString path;
        qint64 bytes;
        qint64 used;
    };
    std::vector<Entry> entries;
    qint64 total = 0;
    const QDir folder(m_folder); // text path: own file
    const qint64 now = qint64(::time(nullptr));
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) { // text path: own file
        const QString path = folder.filePath(name);
        struct stat info = {};
        if (::lstat(NativePath::encode(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // What a write that never finished left behind, once it can no longer be running.
        if (name.contains(suffix + QLatin1Char('.')) && name.endsWith(QLatin1String(".tmp"))) {
            // After ten minutes without a change, by modification time. A younger one stays and is
            // not counted towards the total.
            if (now - qint64(info.st_mtim.tv_sec) > 600)
                ::unlink(NativePath::encode(path).constData());
            continue;
        }
        if (!name.endsWith(suffix))
            continue;
        // The modification time in nanoseconds serves as the time of last use, since find() sets
        // it to now on every hit.
        entries.push_back(
            {path, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec});
        total += info.st_size;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.used < b.used; });
    // Oldest first, until the rest fits. With a capacity of 32 MiB and 40 MiB on disk, whose
    // oldest files hold 5 and 4 MiB, both go and 31 MiB stay. A file that cannot be removed still
    // counts, so the loop moves on to the next one.
    for (const Entry &entry : entries) {
        if (total <= m_capacity)
            break;
        if (::unlink(NativePath::encode(entry.path).constData()) == 0)
            total -= entry.bytes;
    }
}

PaintingStore *PaintingStore::startup()
{
    // Pairs with the release in openStartup(), so a thread that sees the pointer also sees the
    // store fully built.
    return startupStore.load(std::memory_order_acquire);
}

void PaintingStore::openStartup(PaintingStore *store)
{
    startupStore.store(store, std::memory_order_release);
}

void PaintingStore::closeStartup()
{
    startupStore.store(nullptr, std::memory_order_release);
}

// Works by recursion and only appends: a list of 1 and 2.5 gives "[1,2.5,]", a map from a to 1
// gives "{a:1,}". When it returns false the key may already hold part of the text, so the caller
// must discard it.
bool PaintingStore::describe(const QVariant &value, QString &key)
{
    const QVariant v =
        value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    switch (v.typeId()) {
    case QMetaType::QColor: {
        const QColor color = v.value<QColor>();
        // The colour's spec is part of the text, so colours given in different models stay apart
        // even where their RGB values agree.
        key += QStringLiteral("c%1:%2").arg(int(color.spec())).arg(quint64(color.rgba64()), 16, 16, QLatin1Char('0'));
        return true;
    }
    case QMetaType::QString:
        // Colour names, parsed as they paint.
        key += QLatin1Char('"') + v.toString() + QLatin1Char('"');
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough to tell any two different doubles apart.
        key += QString::number(v.toDouble(), 'g', 17);
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        key += QString::number(v.toLongLong());
        return true;
    case QMetaType::QVariantList:
        key += QLatin1Char('[');
        for (const QVariant &item : v.toList()) {
            if (!describe(item, key))
                return false;
            key += QLatin1Char(',');
        }
        key += QLatin1Char(']');
        return true;
    case QMetaType::QVariantMap: {
        // QVariantMap keeps its keys sorted.
        const QVariantMap map = v.toMap();
        key += QLatin1Char('{');
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            key += it.key() + QLatin1Char(':');
            if (!describe(it.value(), key))
                return false;
            key += QLatin1Char(',');
        }
        key += QLatin1Char('}');
        return true;
    }
    default:
        break;
    }
    // An invalid variant, such as an undefined script value, is a known case and gets a mark of
    // its own; a valid one of another type is refused.
    if (v.isValid())
        return false;
    key += QLatin1Char('-');
    return true;
}

QByteArray PaintingStore::buildIdentity()
{
    static const QByteArray identity = [] {
        QByteArray program = programBuildId();
        // Without a build ID the program file itself stands for the build.
        struct stat info = {};
        // Inode, size and modification time to the nanosecond stand in, so a program file that is
        // replaced or rebuilt gets a new identity.
        if (program.isEmpty() && ::stat("/proc/self/exe", &info) == 0)
            program = QByteArray::number(qulonglong(info.st_ino)) + ':' + QByteArray::number(qlonglong(info.st_size))
                      + ':' + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.'
                      + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
        return program + '|' + qVersion();
    }();
    return identity;
}

QString PaintingStore::defaultFolder()
{
    return Paths::join(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                       QStringLiteral("Corvane/paintings"));
}
