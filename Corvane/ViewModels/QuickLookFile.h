#pragma once

#include "Platform/Gui/FileImageProvider.h"

#include <QDateTime>
#include <QMimeType>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the embedded file preview knows about one file: its kind (which decides the preview),
// its facts, and for text a bounded excerpt. Files are only read as data, at most the first
// `excerptLimit` bytes, and only when they are regular files; nothing in a file is run.
namespace QuickLook {

enum class Kind { missing, folder, image, pdf, text, audio, video, other };

QString kindName(Kind kind);
// The localized name of a kind ("图像", "文本"…).
QString kindTitle(Kind kind);
// The symbol that stands for a kind when there is nothing to draw.
QString kindSymbol(Kind kind);

// The kind a regular file of this type gets: PDF, images the image readers can decode,
// audio and video, then anything that is text (scripts included: they are shown, not run).
Kind kindForMimeType(const QMimeType &type);
// Whether a file's first bytes begin an image that a reader knows by its content: a file
// whose name promises a picture its bytes do not hold is shown by its facts.
bool startsAnImage(const QByteArray &head);

// The first bytes of a regular file, read without blocking (a FIFO or device is not read).
struct Head
{
    QByteArray data;
    bool truncated = false; // the file holds more than was read
};
std::optional<Head> readHead(const QString &path, qsizetype limit);

// Text for the excerpt: UTF-8 (a sequence cut at the end is dropped, bad bytes become
// U+FFFD), NUL characters replaced by U+FFFD.
QString excerptText(const QByteArray &data);

inline constexpr qsizetype excerptLimit = 32 * 1024;

} // namespace QuickLook

class QuickLookFile : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // The picture's source for an Image: the file by its bytes (FileImageProvider).
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString kindTitle READ kindTitle NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    // The file's name and folder as shown (a byte that is not UTF-8 as "\xNN").
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    Q_PROPERTY(QString mimeName READ mimeName NOTIFY changed)
    // Bytes of a regular file; 0 otherwise.
    Q_PROPERTY(qint64 size READ size NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString modifiedText READ modifiedText NOTIFY changed)
    // The facts line: kind, size and date joined with " · " (only the kind for a missing file).
    Q_PROPERTY(QString factsText READ factsText NOTIFY changed)
    Q_PROPERTY(QString textExcerpt READ textExcerpt NOTIFY changed)
    Q_PROPERTY(bool textTruncated READ textTruncated NOTIFY changed)

public:
    explicit QuickLookFile(QObject *parent = nullptr);

    QString path() const { return m_path; }
    // A plain path or a file URL.
    void setPath(const QString &pathOrUrl);

    QUrl source() const;
    QString kind() const { return QuickLook::kindName(m_kind); }
    QuickLook::Kind kindValue() const { return m_kind; }
    QString kindTitle() const { return QuickLook::kindTitle(m_kind); }
    QString symbol() const { return QuickLook::kindSymbol(m_kind); }
    bool exists() const { return m_kind != QuickLook::Kind::missing; }
    QString name() const;
    QString folder() const;
    QString mimeName() const { return m_mimeName; }
    qint64 size() const { return m_size; }
    QString sizeText() const;
    QString modifiedText() const;
    QString factsText() const;
    QString textExcerpt() const { return m_excerpt; }
    bool textTruncated() const { return m_truncated; }

    // Looks at the file again (it may have changed since).
    Q_INVOKABLE void reload();

    // Where the preview's pictures go that this process does not decode: the preview helper's
    // child (`helper`, by default the one beside the application, else the installed one).
    static FileImageProvider::DecodeElsewhere decodeInHelper(const QString &helper = {});

    // Shows the file selected in the file manager (its folder when none answers); hands the
    // file to the desktop's default application. Neither checks the file; both report nothing.
    Q_INVOKABLE static void reveal(const QString &path);
    Q_INVOKABLE static void openWithDefaultApp(const QString &path);

signals:
    void pathChanged();
    void changed();

private:
    QString m_path;
    QuickLook::Kind m_kind = QuickLook::Kind::missing;
    QString m_mimeName;
    qint64 m_size = 0;
    std::optional<QDateTime> m_modified;
    QString m_excerpt;
    bool m_truncated = false;
};
