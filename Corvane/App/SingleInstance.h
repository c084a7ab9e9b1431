#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running copy of the application per user (and per fixture home). The first copy listens on a local socket in
// the user's runtime folder; a later launch finds it there, asks it to show its window and
// exits. Launches that start together take turns through a lock file beside the socket, and
// a socket left behind by a crashed copy (nobody answers) is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        primary,   // this copy listens; the others hand over to it
        secondary, // another copy runs and was asked to show its window: exit
        unguarded, // no usable private folder or socket: run without the guard
    };

    // `folder` holds the socket and the lock file; it must be owned by the user, no link,
    // and closed to group and others.
    explicit SingleInstance(QString folder = runtimeFolder(), QObject *parent = nullptr);

    // $XDG_RUNTIME_DIR when it is such a folder, else "<temp>/corvane-<uid>", made 0700 when
    // missing; empty when neither can be used.
    static QString runtimeFolder();
    // Whether the folder is a real folder of this user with mode 0700 or stricter.
    static bool isPrivateFolder(const QString &folder);

    // "corvane-<uid>"; a run over a fixture home (CORVANE_FIXTURE_HOME) adds a digest of that
    // home, so it neither hands over to nor takes launches from the user's ordinary copy.
    static QString instanceTag();
    // "<folder>/<instance tag>.socket" and ".lock".
    QString socketPath() const;
    QString lockPath() const;

    Role claim();

signals:
    // Another launch asked this copy to show its window.
    void activationRequested();

private:
    void acceptConnection();

    QString m_folder;
    QString m_tag;
    QLocalServer m_server;
};
