#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QThreadPool>

#include <memory>

// Paintings kept on disk from one start for the next: an item whose painting is fixed by a key
// finds it mapped read-only from its file instead of painting it again. The file's name is a
// hash of the key and of the store's identity (the build and Qt's version), so another build
// never reads it; its header repeats the key and the image's geometry, and a file that does not
// match them to the byte count is ignored. Files are written whole beside their place and
// renamed into it on a worker thread; past the capacity the least recently used go.
// Why it is there: painting the skin surfaces is most of the first frame's synchronisation;
// with the store the first frame came about 20 ms sooner, with about 20 ms less CPU time.
class PaintingStore
{
public:
    // Paintings smaller than this paint faster than a file opens.
    static constexpr qsizetype smallestBytes = 32 * 1024;

    PaintingStore(QString folder, QByteArray identity, qint64 capacityBytes = qint64(32) << 20);
    // Waits for the writes still running.
    ~PaintingStore();
    PaintingStore(const PaintingStore &) = delete;
    PaintingStore &operator=(const PaintingStore &) = delete;

    const QString &folder() const { return m_folder; }

    // The kept painting for `key` of that size in device pixels (32-bit premultiplied ARGB), or
    // a null image. Safe from any thread.
    QImage find(const QString &key, const QSize &size) const;
    // Keeps a painting for `key`, written in the background; paintings of another format or
    // smaller than smallestBytes are not kept. Safe from any thread.
    void keep(const QString &key, const QImage &image);
    void waitForWrites();

    // The store painted items use while the application starts: none unless one was opened.
    // The application opens it before its first window and closes it after the first frame;
    // closing leaves the store itself to its owner.
    static PaintingStore *startup();
    static void openStartup(PaintingStore *store);
    static void closeStartup();

    // Appends to a painting's key a text that tells apart every value that paints differently
    // (colours at 16 bits a channel, numbers exactly, lists and maps of them, script values as
    // their plain variants); false for a value of a kind it does not know.
    static bool describe(const QVariant &value, QString &key);

    // This build's identity: its GNU build ID and the version of Qt it runs on.
    static QByteArray buildIdentity();
    // Where the application keeps its paintings: "Corvane/paintings" in the user's cache folder.
    static QString defaultFolder();

private:
    QString fileName(const QString &key) const;
    void write(const QString &key, const QImage &image) const;
    void trim() const;

    QString m_folder;
    QByteArray m_identity;
    qint64 m_capacity;
    std::unique_ptr<QThreadPool> m_writer;
};
