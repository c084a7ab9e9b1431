#pragma once

#include <QString>
#include <QStringList>

// Starts a program that outlives its request: an application the user asked to open. It
// runs in a session of its own (outside this program's process group, so no time-out or
// group signal of ours reaches it), with stdin, stdout and stderr on /dev/null, signal
// dispositions and mask reset and this program's environment; argv only, never a shell.
// The child is reaped on a thread of its own once it ends.
namespace DetachedProcess {

// False when the program could not be started (not found, not executable, no resources).
bool start(const QString &executable, const QStringList &arguments);

} // namespace DetachedProcess
