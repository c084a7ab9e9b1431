/*
 * Turns starting at login on and off by writing, deleting and reading one desktop-entry file in
 * the autostart folder. The constructor fixes the folder and moves a legacy entry to the current
 * name, so the other methods deal with one path. registerItem builds the text through two layers
 * of escaping and writes it; status parses the file afresh at each call, so changes made by other
 * programs show. The state lives in the file and not in the object, and failures come back as
 * localized text.
 */
#include "Platform/LoginItem.h"

#include "Platform/FileIO.h"
#include "Platform/AppSupport.h"
#include "Platform/Paths.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An autostart entry is a few lines; one far past that is not ours.
constexpr qint64 maximumEntryBytes = 1024 * 1024;

QString registerFailure(const QString &reason)
{
    return formatText(localizedText(QStringLiteral("无法添加登录项：%@")), {reason});
}

QString unregisterFailure(const QString &reason)
{
    return formatText(localizedText(QStringLiteral("无法移除登录项：%@")), {reason});
}

// strerrordesc_np gives glibc's untranslated text, or null for an unknown number, which is then
// shown as digits.
QString systemReason(int error)
{
    const char *text = strerrordesc_np(error);
    return text ? QString::fromUtf8(text) : QString::number(error);
}

// Escapes of a desktop-entry string value.
QString escapeValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString executablePath)
    : m_folder(autostartFolder.isEmpty() ? defaultAutostartFolder() : std::move(autostartFolder)),
      m_executable(std::move(executablePath))
{
    // Needs m_folder, which the initializers have set, as both entry paths are built from it.
    migrateLegacyEntry();
}

void XdgAutostartLoginItem::migrateLegacyEntry() const
{
    const QByteArray legacy = NativePath::encode(legacyEntryPath());
    struct stat status
    { };
    // lstat does not follow links, so a symbolic link under the old name is no regular file and
    // stays untouched.
    if (::lstat(legacy.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const QByteArray current = NativePath::encode(entryPath());
    struct stat existing
    { };
    // Whatever holds the current name wins, even a dangling link; rename alone would replace it
    // with the older entry.
    if (::lstat(current.constData(), &existing) == 0)
        ::unlink(legacy.constData());
    else
        ::rename(legacy.constData(), current.constData());
}

QString XdgAutostartLoginItem::defaultAutostartFolder()
{
    return Paths::join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                       QStringLiteral("autostart"));
}

QString XdgAutostartLoginItem::runningExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    // readlink adds no terminator and cuts silently, so a length that fills the buffer may be a
    // truncated path and gives an empty string.
    return length > 0 && length < ssize_t(sizeof target) ? NativePath::decode(QByteArrayView(target, length))
                                                         : QString();
}

QString XdgAutostartLoginItem::entryPath() const
{
    return Paths::join(m_folder, QStringLiteral("com.quellmarch.corva.desktop"));
}

QString XdgAutostartLoginItem::legacyEntryPath() const
{
    return Paths::join(m_folder, QStringLiteral("corvane.desktop"));
}

QString XdgAutostartLoginItem::execArgument(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Inside double quotes these four need a backslash: /opt/a$b becomes "/opt/a\$b".
        // escapeValue then doubles that backslash, so the file holds "/opt/a\\$b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%'); // a literal percent sign is doubled
        out += c;
    }
    return out + QLatin1Char('"');
}

QByteArray XdgAutostartLoginItem::desktopEntry(const QString &executablePath)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Corvane\n"
                                        "Icon=com.quellmarch.corva\n"
                                        "Exec=%1\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapeValue(execArgument(executablePath)));
    return text.toUtf8();
}

std::optional<QString> XdgAutostartLoginItem::registerItem()
{
    const QString executable = m_executable.isEmpty() ? runningExecutablePath() : m_executable;
    if (executable.isEmpty())
        return registerFailure(systemReason(ENOENT));
    // The folder has to be there before the entry is written into it; an underlying error, when
    // present, is shown in place of the outer one.
    if (auto error = AppSupport::makePath(m_folder, 0700))
        return registerFailure(error->underlying ? error->underlying->localizedDescription
                                                 : error->localizedDescription);
    if (auto error = FileIO::writeAtomically(entryPath(), desktopEntry(executable)))
        return registerFailure(error->underlying ? error->underlying->localizedDescription
                                                 : error->localizedDescription);
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::unregisterItem()
{
    const QByteArray path = NativePath::encode(entryPath());
    // An entry that is already gone counts as removed, so a second call succeeds too.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return unregisterFailure(systemReason(errno));
    return std::nullopt;
}

LoginItemService::Status XdgAutostartLoginItem::status() const
{
    const auto content = FileIO::readAll(entryPath(), maximumEntryBytes);
    if (!content)
        return Status::notRegistered;
    bool inEntry = false;
    for (const QByteArray &raw : content.value().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Keys count just inside the [Desktop Entry] group; another header, such as an
            // action's group, switches reading off until that group returns.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        // Drops lines without '=' and those with an empty key before it.
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden" && value == "true")
            return Status::notRegistered;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            return Status::notRegistered;
    }
    // An entry that neither switch turns off is enabled, also when the X-GNOME key is absent.
    return Status::enabled;
}
