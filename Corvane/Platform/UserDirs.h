#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

// The XDG personal folders ("user dirs") a home folder configures in .config/user-dirs.dirs,
// a shell fragment of lines such as XDG_DOCUMENTS_DIR="$HOME/文档".
namespace UserDirs {

// The keys of the file without "XDG_" and "_DIR".
inline constexpr const char *desktop = "DESKTOP";
inline constexpr const char *download = "DOWNLOAD";
inline constexpr const char *templates = "TEMPLATES";
inline constexpr const char *publicShare = "PUBLICSHARE";
inline constexpr const char *documents = "DOCUMENTS";
inline constexpr const char *music = "MUSIC";
inline constexpr const char *pictures = "PICTURES";
inline constexpr const char *videos = "VIDEOS";

// Key → folder relative to the home folder, standardised. Only the eight known keys are
// kept; a later line wins over an earlier one. A value is "$HOME", "$HOME/…" or an absolute
// path in double quotes, with shell backslash escapes; as GLib reads the file, blanks around
// "=" and text after the closing quote are allowed. Comments, unknown keys and lines of any
// other shape are skipped, and so is a folder that is the home folder itself (the way the
// file turns a folder off), lies outside it or touches a secret store.
QMap<QString, QString> parse(QByteArrayView text, const QString &home);

// The stores of keys, passwords and certificates below a home folder, relative to it.
const QStringList &secretStores();
// Whether a folder (relative to the home folder) is a secret store, lies inside one or holds
// one. parse() drops such a folder, so no search root, personal folder or unlock ever
// reaches a secret store whatever the file says.
bool touchesSecretStore(const QString &relative);

// The configured folders of a home: parse() of <home>/.config/user-dirs.dirs. Empty when
// the file is missing, is not a regular file, cannot be read or is larger than 64 KiB.
// Links are followed; a pipe or device is never waited on.
QMap<QString, QString> read(const QString &home);

// The English default name of a key's folder ("Desktop", "Downloads", …; "" for others).
QString defaultName(const QString &key);

} // namespace UserDirs
