#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Sets (or, with nothing, removes) an environment variable while it lives.
class PolicyScopedEnvironment
{
public:
    PolicyScopedEnvironment(const char *name, const std::optional<QString> &value);
    ~PolicyScopedEnvironment();
    PolicyScopedEnvironment(const PolicyScopedEnvironment &) = delete;
    PolicyScopedEnvironment &operator=(const PolicyScopedEnvironment &) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous = std::nullopt;
};

// Writes a file, creating its folders; returns its path.
QString policyWriteFile(const QString &path, const QByteArray &content = "x");
// Creates a folder and its parents; returns its path.
QString policyMakeFolder(const QString &path);
// Creates a symbolic link at `link` pointing to `target`, creating the link's folder.
bool policyMakeLink(const QString &target, const QString &link);
// Sets the modification time of a file or folder (without following a final link).
bool policySetModified(const QString &path, qint64 secondsSinceEpoch);

// A fake /proc folder: one sub-folder per process with the files the process table reads.
class PolicyFakeProc
{
public:
    explicit PolicyFakeProc(const QString &root);

    struct Process
    {
        qint32 pid = 0;
        std::optional<unsigned> realUid = std::nullopt;   // no Uid line when absent
        std::optional<QByteArray> comm = std::nullopt;    // written with a line feed; no file when absent
        std::optional<QString> exe = std::nullopt;        // link target; no link when absent
        std::optional<QByteArray> cmdline = std::nullopt; // no file when absent
        std::optional<QByteArray> environ = std::nullopt;
        std::optional<QByteArray> cgroup = std::nullopt;
        std::optional<QByteArray> flatpakInfo = std::nullopt; // root/.flatpak-info
        bool writeStatus = true;
        QByteArray state = "S (sleeping)"; // the status's State line
        int threads = 1;
        bool kernelThread = false; // a "Kthread:\t1" line in the status
    };

    void add(const Process &process);
    const QString &root() const { return m_root; }

    // NUL-terminated record of the given texts.
    static QByteArray record(const QStringList &entries);

private:
    QString m_root;
};
