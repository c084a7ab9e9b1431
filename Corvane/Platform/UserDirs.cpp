/*
 * Reads the personal folders a home configures and keeps only those that lie strictly inside it
 * and away from its secret stores. read() loads the file with a size limit and hands the bytes to
 * parse(), which goes line by line: it takes the key from the variable name, unquotes the value,
 * expands $HOME and filters the resulting path. The table of known keys decides which keys parse()
 * accepts and which names defaultName() returns.
 */
#include "Platform/UserDirs.h"

#include "Foundation/UniqueFd.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype fileLimit = 64 * 1024;

struct KnownKey
{
    const char *key;
    const char *defaultName;
};

// A key not listed here is skipped by parse() and has no default name.
constexpr KnownKey knownKeys[] = {
    {UserDirs::desktop, "Desktop"},    {UserDirs::download, "Downloads"},  {UserDirs::templates, "Templates"},
    {UserDirs::publicShare, "Public"}, {UserDirs::documents, "Documents"}, {UserDirs::music, "Music"},
    {UserDirs::pictures, "Pictures"},  {UserDirs::videos, "Videos"},
};

bool isKnownKey(QByteArrayView key)
{
    for (const KnownKey &known : knownKeys) {
        if (key == QByteArrayView(known.key))
            return true;
    }
    return false;
}

// The text between double quotes at the start of `rest`, with backslash escapes removed;
// nothing when the closing quote is missing. What follows it is ignored, as GLib does.
std::optional<QByteArray> quotedValue(const QByteArray &rest)
{
    if (!rest.startsWith('"'))
        return std::nullopt;
    QByteArray value;
    qsizetype i = 1;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"')
            break;
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // value: "a\"b" gives a"b.
        if (c == '\\' && i + 1 < rest.size()) {
            value.append(rest[++i]);
            continue;
        }
        value.append(c);
    }
    // The loop ran off the end without meeting a closing quote.
    if (i >= rest.size())
        return std::nullopt;
    return value;
}

} // namespace

namespace UserDirs {

const QStringList &secretStores()
{
    static const QStringList stores{QStringLiteral(".gnupg"), QStringLiteral(".local/share/keyrings"),
                                    QStringLiteral(".password-store"), QStringLiteral(".pki"), QStringLiteral(".ssh")};
    return stores;
}

bool touchesSecretStore(const QString &relative)
{
    const QString folder = Paths::standardize(QLatin1Char('/') + relative);
    // Matches in both directions: .ssh itself, .ssh/keys inside it, and .local, which holds
    // .local/share/keyrings. The added slash keeps a name such as .sshfoo from matching. The root
    // needs its own test, because "/" plus a slash is a prefix of no store path.
    return std::any_of(secretStores().begin(), secretStores().end(), [&folder](const QString &store) {
        const QString storePath = QLatin1Char('/') + store;
        return folder == storePath || folder.startsWith(storePath + QLatin1Char('/'))
               || storePath.startsWith(folder + QLatin1Char('/')) || folder == QLatin1String("/");
    });
}

QMap<QString, QString> parse(QByteArrayView text, const QString &home)
{
    QMap<QString, QString> out;
    const QString homePath = Paths::standardize(home);
    // A relative home or the root gives an empty result, as the checks below need a real folder to
    // measure against.
    if (!homePath.startsWith(QLatin1Char('/')) || homePath == QLatin1String("/"))
        return out;
    for (QByteArray line : text.toByteArray().split('\n')) {
        line = line.trimmed();
        if (line.startsWith("export ") || line.startsWith("export\t"))
            line = line.mid(7).trimmed();
        if (!line.startsWith("XDG_"))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = line.first(equals).trimmed();
        // "XDG_" and "_DIR" take four characters each, so a key needs more than eight. This also
        // rejects XDG_DIR, where the two share an underscore.
        if (!name.endsWith("_DIR") || name.size() <= 8)
            continue;
        // XDG_MUSIC_DIR has 13 characters, so five are taken from position 4: MUSIC.
        const QByteArray key = name.mid(4, name.size() - 8);
        if (!isKnownKey(key))
            continue;
        const auto value = quotedValue(line.mid(equals + 1).trimmed());
        if (!value)
            continue;
        QString path;
        // The slash in the test keeps $HOMEPAGE from passing as $HOME. Dropping the five
        // characters of "$HOME" leaves "/Music" to append to the home path.
        if (*value == "$HOME" || value->startsWith("$HOME/"))
            path = homePath + QString::fromUtf8(value->mid(5));
        else if (value->startsWith('/'))
            path = QString::fromUtf8(*value);
        else
            continue;
        path = Paths::standardize(path);
        const QString keyText = QString::fromLatin1(key);
        // Skips the home path and the slash after it: /home/u/Music below /home/u gives Music. The
        // value has meaning only once the next check has shown that the path is inside.
        const QString relative = path.mid(homePath.size() + 1);
        if (!Paths::isStrictlyInside(path, homePath) || touchesSecretStore(relative)) {
            // A later line replaces an earlier one, also when it turns the folder off.
            out.remove(keyText);
            continue;
        }
        out.insert(keyText, relative);
    }
    return out;
}

QMap<QString, QString> read(const QString &home)
{
    const QString path = Paths::join(Paths::standardize(home), QStringLiteral(".config/user-dirs.dirs"));
    // O_NONBLOCK avoids waiting on a pipe, and O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const UniqueFd fd(::open(NativePath::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.isValid())
        return {};
    struct stat info
    { };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > fileLimit)
        return {};
    QByteArray data;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        if (got == 0)
            break;
        // The size from fstat may be out of date by now, so the limit is applied to the bytes read
        // as well. An oversized file gives nothing rather than a truncated list.
        if (data.size() + got > fileLimit)
            return {};
        data.append(chunk, got);
    }
    return parse(data, home);
}

QString defaultName(const QString &key)
{
    for (const KnownKey &known : knownKeys) {
        if (key == QLatin1String(known.key))
            return QString::fromLatin1(known.defaultName);
    }
    return {};
}

} // namespace UserDirs
