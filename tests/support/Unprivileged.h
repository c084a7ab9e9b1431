#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string>

// Runs `body` in a child process as nobody (uid and gid 65534, no groups) when this process
// is root, else as this user, so that file modes apply; its answer comes back through a
// pipe. The child is forked while no other thread runs (forkAlone). Nothing when the child
// cannot be made or cannot drop its rights.
std::optional<QByteArray> runAsNobody(const std::function<QByteArray()> &body);

// Makes `root` and every folder below it (links left alone) readable and searchable by
// everyone, so that a child running as nobody reaches a fixture made by root.
void openTreeForEveryone(const QString &root);

// A new folder owned by nobody, for a child running as nobody to use as its TMPDIR: under
// $TMPDIR when nobody can reach that, else under /tmp (a TMPDIR inside root's closed home
// is out of nobody's reach). Removed with its contents at the end; empty when neither works.
class NobodysTemporaryFolder
{
public:
    NobodysTemporaryFolder();
    ~NobodysTemporaryFolder();
    NobodysTemporaryFolder(const NobodysTemporaryFolder &) = delete;
    NobodysTemporaryFolder &operator=(const NobodysTemporaryFolder &) = delete;

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};
