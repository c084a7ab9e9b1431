#pragma once

#include <QString>

// The account's real home folder: the user database entry of the real user id (read once), else the
// platform's home of the process. Tests and developer runs can point it at a fixture home,
// either through setOverride or the CORVANE_FIXTURE_HOME environment variable.
namespace HomeFolder {

QString real();

// An empty path removes the override.
void setOverride(const QString &path);

// RAII override for tests.
class ScopedOverride
{
public:
    explicit ScopedOverride(const QString &path);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride &) = delete;
    ScopedOverride &operator=(const ScopedOverride &) = delete;

private:
    QString m_previous;
};

} // namespace HomeFolder
