#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Installed applications by bundle identifier: "X.app" bundles in the application folders
// (their Contents/Info.plist names the identifier) and, failing that, desktop entries named
// "<identifier>.desktop" in the XDG applications folders (flatpak-style reverse-DNS ids).
// Also the desktop application that a folder name stands for (~/.cache/<name>). Names shown
// are the entries' Name in the UI language.
class Workspace
{
public:
    struct Roots
    {
        // Searched in order, each with one level of plain sub-folders ("Utilities").
        QStringList applicationFolders;
        QStringList desktopEntryFolders;
    };

    struct Application
    {
        // The bundle's path, or the desktop entry's file for desktop applications.
        QString path;
        // The bundle name without ".app", or the desktop entry's Name.
        QString displayName;
    };

    // Roots computed on every lookup: /Applications, ~/Applications (the real home) and the
    // "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, then those Flatpak exports
    // (user, system) that the data folders leave out.
    Workspace();
    explicit Workspace(Roots roots);
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    static Roots defaultRoots();

    // The process-wide workspace; tests may install their own (nullptr restores the default).
    static const Workspace &shared();
    static void setShared(const Workspace *workspace);

    std::optional<Application> application(const QString &bundleIdentifier) const;
    std::optional<QString> applicationPath(const QString &bundleIdentifier) const;

    // The application desktop entry that a folder name stands for, compared without case: an
    // entry whose id (file name without ".desktop") is the name, else one whose
    // StartupWMClass is, else one whose Exec program's file name is (launchers such as env,
    // flatpak or a shell are looked through or not counted), else one whose dotted id ends in
    // the name (a wrapper script's entry, "org.remmina.Remmina" running remmina-file-wrapper),
    // else one whose id's last two elements are the name with a hyphen between and between
    // the words of the last ("org.gnome.Maps": "gnome-maps"), else one whose Icon is the
    // name, else one whose Name is, as it is or with hyphens for its spaces. In root order,
    // files by name; the first entry keeps a name. Its display name is its Name in the UI
    // language (localizedName).
    std::optional<Application> desktopApplication(const QString &name) const;

    // The arguments of an Exec value, split and unquoted as GLib does before it accepts the
    // entry (g_shell_parse_argv): split at unquoted spaces, tabs and line feeds; '…' taken
    // literally; "…" with \" \\ \` \$ and \<line feed> escaped, any other backslash kept; an
    // unquoted backslash escaping the next character (a line feed: both dropped); an unquoted
    // "#" first or after a space or line feed starting a comment to the end of its line.
    // Nothing where GLib refuses the value: a quote not closed, a backslash or a comment's "#"
    // that the text ends with, no word left.
    static std::optional<QStringList> execArguments(const QString &exec);
    // The program an Exec value runs as written there (a path or a name): its first argument,
    // past "env", its options and assignments; nothing when there is none or it is empty.
    static std::optional<QString> execProgramPath(const QString &exec);
    // The file name of the program an Exec value runs (execProgramPath); for "gapplication
    // launch ID" the ID; nothing for broken quoting, or for a launcher or interpreter that
    // says nothing of the application.
    static std::optional<QString> execProgram(const QString &exec);

    // An entry's Name in one of our UI languages ("zh-Hans": Name[zh_CN], then Name[zh]), else
    // its Name.
    static QString localizedName(const QHash<QString, QString> &fields, const QString &language);

    // The Icon key of an application desktop entry: a theme icon name or an absolute path.
    static std::optional<QString> desktopEntryIcon(const QString &entryPath);
    // The icon file that a bundle's Info.plist names (CFBundleIconFile, ".icns" when the name
    // has no extension), when it is a file inside Contents/Resources; a name that would leave
    // that folder gives nothing.
    static std::optional<QString> bundleIconFile(const QString &bundlePath, const QVariantMap &info);
    // The keys of an application desktop entry's "[Desktop Entry]" group, unescaped; nothing
    // when the entry cannot be read (1 MiB at most), is hidden or is no application.
    static std::optional<QHash<QString, QString>> desktopEntryFields(const QString &entryPath);

private:
    struct FolderStamp
    {
        QString path;
        qint64 modified = 0;
        bool operator==(const FolderStamp &other) const = default;
    };
    struct BundleIndex
    {
        QStringList roots;
        QHash<QString, QString> pathByIdentifier; // case-folded identifier → bundle path
        QList<FolderStamp> stamps;
        QElapsedTimer age;
    };

    struct DesktopIndex
    {
        QStringList roots;
        // Case-folded name → entry, one table per kind of match.
        QHash<QString, Application> byId;
        QHash<QString, Application> byWindowClass;
        QHash<QString, Application> byProgram;
        QHash<QString, Application> byIdElement;
        QHash<QString, Application> byIdName;
        QHash<QString, Application> byIcon;
        QHash<QString, Application> byName;
        QList<FolderStamp> stamps;
        QElapsedTimer age;
    };

    Roots roots() const;
    static DesktopIndex buildDesktopIndex(const QStringList &folders);
    std::optional<QString> bundlePath(const QStringList &folders, const QString &identifier) const;
    static BundleIndex buildIndex(const QStringList &folders);
    // Either index, built for these folders, none of them changed since, young enough.
    template <typename Index>
    static bool isCurrent(const Index &index, const QStringList &folders);

    std::optional<Roots> m_roots;
    mutable QMutex m_lock;
    mutable std::optional<BundleIndex> m_index;
    mutable QMutex m_desktopLock;
    mutable std::optional<DesktopIndex> m_desktopIndex;
};
