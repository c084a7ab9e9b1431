#pragma once

#include "Services/UninstallAuthorizationClient.h"
#include "support/ProcessFixtures.h"
#include "support/SablewickStandIn.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <string>
#include <sys/stat.h>
#include <vector>

// Trash entries for paths whose names are their last components' encoded bytes.
inline QList<UninstallAuthorizationClient::TrashEntry> trashEntriesOf(const QStringList &paths)
{
    QList<UninstallAuthorizationClient::TrashEntry> entries;
    // "/t/files/A.app" gives the name "A.app". A path without a slash gives -1 + 1 = 0 and so is
    // its own name.
    for (const QString &path : paths)
        entries.append({path, QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))});
    return entries;
}

// A home with a Trash, /Applications stand-in, fake systemctl, pkexec and pkcheck whose
// answers come from files, the installed layout the trust check reads, and the stand-in
// daemon on a socket in the scratch folder.
struct SablewickRig
{
    ScratchFolder root;
    std::string home = root.folder("home");
    std::string applications = root.folder("Applications");
    std::string state = root.folder("state");
    std::string units = root.folder("units");
    std::string run = root.folder("run");
    std::string daemon = root.folder("libexec") + "/Sablewick";
    std::string application = root.folder("bin") + "/Corvane";
    std::string selfLink = root.file("self-exe");
    // Listens from here on, before the constructor body runs. Its thread reads `home` for each
    // move or delete it answers, so leave `home` unchanged during a test.
    SablewickStandIn standIn{run + "/sablewick.sock", [this](uid_t) { return home; }};
    UninstallAuthorizationClient::Environment environment;
    std::vector<UninstallAuthorizationPhase> phases;
    int sleeps = 0;

    SablewickRig();

    std::string trash() const { return SablewickStandIn::trashFolderOf(home); }
    void setStatus(const std::string &enabled, const std::string &active)
    {
        writeWholeFile(state + "/enabled", enabled + "\n");
        writeWholeFile(state + "/active", active + "\n");
    }
    void setExit(const std::string &tool, int code)
    {
        writeWholeFile(state + "/" + tool + "-exit", std::to_string(code));
    }
    std::string calls(const std::string &tool) const
    {
        // Empty when the tool has not been called, as its log does not exist yet.
        return readWholeFile(state + "/" + tool + "-calls").value_or("");
    }
    UninstallAuthorizationClient::Progress progress()
    {
        // The callable appends to this rig's `phases`, so the rig must outlive it.
        return [this](UninstallAuthorizationPhase phase) { phases.push_back(phase); };
    }
    std::string bundle(const std::string &name)
    {
        const std::string path = applications + "/" + name;
        ::mkdir(path.c_str(), 0755);
        return path;
    }
    int operationsSent() const
    {
        int count = 0;
        for (const auto &r : standIn.received())
            count += r.request != SablewickCapabilities::probeRequest() ? 1 : 0;
        return count;
    }
    // Entries in the Trash and their confirmed identities.
    QHash<QString, UninstallIdentity> trashEntries(QStringList &entries, const std::vector<std::string> &names)
    {
        QHash<QString, UninstallIdentity> expected;
        for (const std::string &name : names) {
            const std::string path = trash() + "/" + name;
            writeWholeFile(path, "x");
            entries.append(QString::fromStdString(path));
            expected.insert(entries.back(), *UninstallIdentity::capture(path));
        }
        return expected;
    }
};
