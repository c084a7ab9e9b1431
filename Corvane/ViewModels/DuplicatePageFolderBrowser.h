#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The folder picker of the compare-folder list: browses one folder at a time and collects
// several chosen folders across folders, in the order they were ticked. Only folders are
// listed (hidden ones too when asked); nothing is opened but folder listings.
class DuplicatePageFolderBrowser : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    // The subfolder names of `folder`, sorted by name, ignoring case.
    Q_PROPERTY(QStringList entries READ entries NOTIFY folderChanged)
    Q_PROPERTY(bool showsHidden READ showsHidden WRITE setShowsHidden NOTIFY folderChanged)
    // Lists (and lets the user tick) files too, after the folders; off by default.
    Q_PROPERTY(bool includesFiles READ includesFiles WRITE setIncludesFiles NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    Q_PROPERTY(QStringList chosen READ chosen NOTIFY chosenChanged)

public:
    explicit DuplicatePageFolderBrowser(QObject *parent = nullptr);

    QString folder() const { return m_folder; }
    // Opens a folder; a path that is no readable folder leaves the current one.
    void setFolder(const QString &folder);
    QStringList entries() const { return m_entries; }
    bool showsHidden() const { return m_showsHidden; }
    void setShowsHidden(bool shows);
    bool includesFiles() const { return m_includesFiles; }
    void setIncludesFiles(bool includes);
    bool canGoUp() const { return m_folder != QLatin1String("/"); }
    QStringList chosen() const { return m_chosen; }

    Q_INVOKABLE void goUp();
    Q_INVOKABLE void enter(const QString &name);
    Q_INVOKABLE QString pathOf(const QString &name) const;
    // Whether an entry of the current folder is a folder (following links), so it can be entered.
    Q_INVOKABLE bool isFolder(const QString &name) const;
    // Ticks or unticks a folder path.
    Q_INVOKABLE void toggle(const QString &path);
    Q_INVOKABLE bool isChosen(const QString &path) const { return m_chosen.contains(path); }
    Q_INVOKABLE void clearChosen();

signals:
    void folderChanged();
    void chosenChanged();

private:
    void list();

    QString m_folder;
    QStringList m_entries;
    bool m_showsHidden = false;
    bool m_includesFiles = false;
    QStringList m_chosen;
};
