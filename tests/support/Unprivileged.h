#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Runs `body` in a child process as nobody (uid and gid 65534, no groups) when this process
// is root, else as this user, so that file modes apply; its answer comes back through a
// pipe. Nothing when the child cannot be made or cannot drop its rights.
std::optional<QByteArray> runAsNobody(const std::function<QByteArray()> &body);

// Makes `root` and every folder below it (links left alone) readable and searchable by
// everyone, so that a child running as nobody reaches a fixture made by root.
void openTreeForEveryone(const QString &root);
