#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <optional>

// The session's runtime folder, which Qt and the product expect: a run without one (CI, a root
// shell) gets a private folder for the process, removed at its end. Made before Qt starts.
class TestRuntimeFolder
{
public:
    TestRuntimeFolder()
    {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        m_folder.emplace(); // mode 0700, as the runtime folder must be
        if (m_folder->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder->path()));
    }

private:
    std::optional<QTemporaryDir> m_folder;
};
