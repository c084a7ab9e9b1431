/*
 * Gets the right from polkit and gives it back. acquire() names the process by id and start time,
 * runs pkcheck, keeps the id of the temporary authorization and then draws the random bytes; a
 * step that fails returns an error instead of an object. processSubject() and
 * temporaryAuthorizationId() only parse text. The destructor undoes what acquire() stored: it
 * wipes the bytes and calls the revoke function kept with the id.
 */
#include "Services/PolkitAuthorization.h"

#include "Common/SablewickWire.h"
#include "Services/AuthorizedUninstallErrors.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/random.h>
#include <unistd.h>

using AuthorizedUninstall::PolkitAnswer;
using AuthorizedUninstall::polkitError;

// The start time goes with the id because the system reuses process ids: a later process with the
// same number has another start time.
std::optional<std::string> UninstallAdminAuthorization::processSubject(pid_t pid, const std::string &statText)
{
    // "PID (comm) S ppid …": the name may hold spaces and parentheses, so count from the
    // last ')'. The start time is field 22, the 20th after the name.
    const auto close = statText.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::string rest = statText.substr(close + 1);
    size_t position = 0;
    std::string field;
    // The index is the field's number in the stat text: pass 3 reads the state letter right after
    // the name, and pass 22 leaves the start time in `field`.
    for (int index = 3; index <= 22; ++index) {
        const auto start = rest.find_first_not_of(' ', position);
        if (start == std::string::npos)
            return std::nullopt;
        const auto end = rest.find_first_of(" \n", start);
        field = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        position = end == std::string::npos ? rest.size() : end;
    }
    // The field is empty when a newline came before field 22: the search stays on that newline,
    // and the remaining passes read nothing.
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::to_string(pid) + "," + field;
}

std::optional<std::string> UninstallAdminAuthorization::temporaryAuthorizationId(const std::string &pkcheckOutput)
{
    // pkcheck writes each detail as "key=value", every byte outside [A-Za-z0-9_] as "\" and
    // its octal code: the key's "." is "\56". An id holds no byte that needs escaping.
    const std::string_view key = "polkit\\56temporary_authorization_id=";
    size_t start = 0;
    while (start < pkcheckOutput.size()) {
        size_t end = pkcheckOutput.find('\n', start);
        if (end == std::string::npos)
            end = pkcheckOutput.size();
        const std::string_view line(pkcheckOutput.data() + start, end - start);
        // For a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
        if (!line.starts_with(key))
            continue;
        const std::string_view value = line.substr(key.size());
        // The first line with the key decides. An empty value, one over 128 characters or one with
        // another character gives nothing, and later lines are not tried.
        if (value.empty() || value.size() > 128
            || value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_")
                   != std::string_view::npos)
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

bool UninstallAdminAuthorization::revokeThroughPolkit(const std::string &id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PolicyKit1"),
                                                       QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                                       QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
                                                       QStringLiteral("RevokeTemporaryAuthorizationById"));
    call << QString::fromStdString(id);
    // Waits up to 30 seconds. A refusal or a bus that cannot be reached comes back as an error
    // message, not a reply, and so gives false.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 30000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

Expected<std::shared_ptr<UninstallAdminAuthorization>, PlatformError>
UninstallAdminAuthorization::acquire(const Environment &environment)
{
    // A pid set by the caller must belong to the process that statPath describes: the id comes
    // from one and the start time from the other, and nothing here compares them.
    const pid_t pid = environment.pid > 0 ? environment.pid : ::getpid();
    QFile stat(QString::fromStdString(environment.statPath)); // text path: proc
    if (!stat.open(QIODevice::ReadOnly))
        return Unexpected{polkitError(PolkitAnswer::failed, QStringLiteral("cannot read ") + stat.fileName())};
    const auto subject = processSubject(pid, stat.readAll().toStdString());
    if (!subject)
        return Unexpected{
            polkitError(PolkitAnswer::failed, QStringLiteral("cannot read the start time in ") + stat.fileName())};
    if (!environment.run)
        return Unexpected{polkitError(PolkitAnswer::failed, QStringLiteral("no process runner"))};

    const std::vector<std::string> arguments = {"--action-id", sablewickPolkitAction, "--process", *subject,
                                                "--allow-user-interaction"};
    // The command line as one text for the diagnostics only; the runner gets the arguments
    // separately.
    std::string label = environment.pkcheckPath;
    for (const std::string &argument : arguments)
        label += " " + argument;
    const ProcessRun run = environment.run(environment.pkcheckPath, arguments, environment.timeoutSeconds, {});
    if (const auto *error = std::get_if<ProcessRunError>(&run))
        return Unexpected{polkitError(PolkitAnswer::failed, QString::fromStdString(label + "\n" + error->description))};
    const auto &result = std::get<ProcessRunResult>(run);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(label, result));
    // A time-out fails whatever the exit status says.
    const PolkitAnswer answer =
        result.timedOut ? PolkitAnswer::failed : AuthorizedUninstall::polkitAnswerOfExit(result.status);
    if (answer != PolkitAnswer::authorized)
        return Unexpected{polkitError(answer, diagnostics, qint64(pid))};

    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<UninstallAdminAuthorization> authorization(new UninstallAdminAuthorization);
    // Stored before the random bytes are drawn: if getrandom fails below, the object goes on
    // return and its destructor still revokes the authorization.
    if (const auto id = temporaryAuthorizationId(result.stdoutText)) {
        authorization->m_temporaryId = *id;
        authorization->m_revoke = environment.revokeTemporary ? environment.revokeTemporary : revokeThroughPolkit;
    }
    authorization->m_externalForm = QByteArray(static_cast<qsizetype>(sablewickAuthorizationBytes), '\0');
    char *bytes = authorization->m_externalForm.data();
    size_t filled = 0;
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from what is already filled.
    while (filled < sablewickAuthorizationBytes) {
        const ssize_t n = ::getrandom(bytes + filled, sablewickAuthorizationBytes - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Unexpected{polkitError(PolkitAnswer::failed, QStringLiteral("getrandom failed"))};
        filled += static_cast<size_t>(n);
    }
    return authorization;
}

UninstallAdminAuthorization::~UninstallAdminAuthorization()
{
    // explicit_bzero, because a compiler may drop a plain memset on memory that is about to be
    // freed.
    if (!m_externalForm.isEmpty())
        ::explicit_bzero(m_externalForm.data(), static_cast<size_t>(m_externalForm.size()));
    // The right ends with the object: polkit drops the one authorization it kept for it. A
    // failure leaves polkit's own expiry, which is all there is left to do.
    if (m_revoke && !m_temporaryId.empty())
        (void)m_revoke(m_temporaryId);
}
