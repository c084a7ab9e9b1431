/*
 * Builds a package model over invented packages, with callbacks in place of real package managers.
 * A new fixture name makes rebuild replace the whole model, and the load and uninstall callbacks
 * given to it share one list on the heap. An uninstall takes its package out of that list, so a
 * later load no longer returns it. The count of uninstalls belongs to the preview and carries on
 * across rebuilds.
 */
#include "CLIPackagesPreview.h"

#include "Services/CLIPackageService.h"

#include <QMetaObject>

namespace {

CLIPackage make(CLIPackageManager manager, const QString &name, const QString &version, const QString &summary,
                const QString &source, const QString &command, const QStringList &arguments, qint64 bytes,
                std::optional<QDateTime> installedAt, std::optional<QString> installPath,
                const QStringList &dependencies = {}, const QString &homepage = {})
{
    CLIPackage p;
    p.manager = manager;
    p.name = name;
    p.version = version;
    p.summary = summary;
    // Without a homepage the field keeps its default instead of receiving a QUrl made from empty
    // text.
    if (!homepage.isEmpty())
        p.homepage = QUrl(homepage);
    p.sourceLabel = source;
    p.installPath = installPath;
    p.commandPath = command;
    p.uninstallArguments = arguments;
    p.dependencies = dependencies;
    p.installedAt = installedAt;
    p.bytes = bytes;
    return p;
}

} // namespace

CLIPackagesPreview::CLIPackagesPreview(QObject *parent) : QObject(parent)
{
    rebuild();
}

void CLIPackagesPreview::setFixture(const QString &fixture)
{
    // Setting the current name again keeps the model, along with whatever has been uninstalled
    // from it.
    if (m_fixture == fixture)
        return;
    m_fixture = fixture;
    rebuild();
}

// Install dates are counted back from `now`, so a caller that needs fixed dates passes its own
// moment.
QList<CLIPackage> CLIPackagesPreview::samplePackages(const QDateTime &now)
{
    using M = CLIPackageManager;
    const QString brew = QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew");
    const QString prefix = QStringLiteral("/home/linuxbrew/.linuxbrew");
    const QString cellar = prefix + QStringLiteral("/Cellar/");
    const QString npm = QStringLiteral("/usr/bin/npm");
    const QString modules = QStringLiteral("/usr/local/lib/node_modules/");
    const QString pipx = QStringLiteral("/usr/bin/pipx");
    const QString venvs = QStringLiteral("/home/ada/.local/share/pipx/venvs/");
    const QString cargo = QStringLiteral("/home/ada/.cargo/bin/cargo");
    // Used as the version of httpie, which also has zero bytes and no date; the last cargo package
    // lacks an install path as well. These rows exercise the display of absent values.
    const QString dash = QString(QChar(0x2014));
    QList<CLIPackage> packages = {
        make(M::homebrewFormula, "wget", "1.24.5", "Internet file retriever", prefix, brew,
             {"uninstall", "--formula", "wget"}, 4'352'000, now.addDays(-3), cellar + "wget", {"libidn2", "openssl@3"},
             "https://www.gnu.org/software/wget/"),
        make(M::homebrewFormula, "openssl@3", "3.3.1", "Cryptography and SSL/TLS Toolkit", prefix, brew,
             {"uninstall", "--formula", "openssl@3"}, 38'912'000, now.addDays(-40), cellar + "openssl@3",
             {"ca-certificates"}, "https://openssl.org/"),
        make(M::homebrewFormula, "libidn2", "2.3.7", "", prefix, brew, {"uninstall", "--formula", "libidn2"}, 1'024'000,
             now.addDays(-40), cellar + "libidn2"),
        make(M::homebrewFormula, "python@3.12", "3.12.4",
             "Interpreted, interactive, object-oriented programming language", prefix, brew,
             {"uninstall", "--formula", "python@3.12"}, 71'200'000, now.addDays(-12), cellar + "python@3.12",
             {"openssl@3", "sqlite", "xz"}, "https://www.python.org/"),
        make(M::homebrewCask, "font-fira-code", "6.2", "Monospaced font with programming ligatures", prefix, brew,
             {"uninstall", "--cask", "font-fira-code"}, 2'560'000, now.addDays(-90),
             prefix + "/Caskroom/font-fira-code"),
        make(M::npm, "typescript", "5.4.5", "TypeScript is a language for application scale JavaScript development",
             "npm -g", npm, {"uninstall", "-g", "typescript"}, 22'800'000, now.addDays(-1), modules + "typescript", {},
             "https://www.typescriptlang.org/"),
        make(M::npm, "@vue/cli", "5.0.8", "Command line interface for rapid Vue.js development", "npm -g", npm,
             {"uninstall", "-g", "@vue/cli"}, 61'000'000, now.addDays(-200), modules + "@vue/cli",
             {"@vue/cli-shared-utils", "chalk", "commander"}),
        make(M::pipx, "black", "24.4.2", "The uncompromising code formatter.", "pipx", pipx, {"uninstall", "black"},
             14'300'000, now.addSecs(-5 * 3600), venvs + "black"),
        make(M::pipx, "httpie", dash, "", "pipx", pipx, {"uninstall", "httpie"}, 0, std::nullopt, venvs + "httpie"),
        make(M::cargo, "ripgrep", "14.1.0", "", "cargo", cargo, {"uninstall", "ripgrep"}, 5'600'000, now.addDays(-30),
             QStringLiteral("/home/ada/.cargo/bin/rg")),
        make(M::cargo, "图表工具", "0.3.0", "", "cargo", cargo, {"uninstall", "图表工具"}, 0, std::nullopt,
             std::nullopt),
    };
    // Index 2 is libidn2, which wget lists among its dependencies. A package inserted before it in
    // the list would take the mark instead.
    packages[2].isDependency = true;
    // All packages go into the first provider's result and the other three stay empty; merge still
    // runs, so callers get its output rather than the order written above.
    std::array<CLIPackageService::ProviderResult, 4> results;
    results[0].packages = packages;
    return CLIPackageService::merge(results).packages;
}

void CLIPackagesPreview::rebuild()
{
    // Deletion waits for the event loop, so bindings that still hold the old model can move to the
    // new one when modelChanged is emitted below.
    if (m_model)
        m_model->deleteLater();
    const bool failing = m_fixture == u"failed";
    // "empty" and "idle" both have no packages; they differ in that "empty" goes through a scan.
    m_installed = (m_fixture == u"empty" || m_fixture == u"idle") ? QList<CLIPackage>() : samplePackages();
    CLIPackageModel::Environment environment;
    const bool warns = m_fixture == u"warnings";
    const QList<CLIPackage> installed = m_installed;
    QPointer<CLIPackagesPreview> self(this);
    // The loader runs on the pool: it reads a copy, never this object.
    auto shared = std::make_shared<QList<CLIPackage>>(installed);
    // The list is captured by shared pointer, so it lives as long as a callback holds it, even
    // after the preview has moved on to another fixture.
    environment.load = [shared, warns] {
        CLIPackageService::ProviderResult result;
        result.packages = *shared;
        if (warns)
            result.warnings = {QStringLiteral("无法读取 Cargo 的软件列表。"),
                               QStringLiteral("/opt/homebrew 的包管理器响应超时。")};
        return result;
    };
    // Returns nothing on success and the error text on failure. The failing branch leaves before
    // the list or the count is touched.
    environment.uninstall = [shared, failing, self](const CLIPackage &package) -> std::optional<QString> {
        if (failing)
            return QStringLiteral(
                "npm ERR! code EACCES\nnpm ERR! permission denied, rmdir '/usr/local/lib/node_modules/typescript'");
        // Matched by id, since the package passed in is a separate value from the one in the list.
        shared->removeIf([&](const CLIPackage &p) { return p.id() == package.id(); });
        // The count changes and the signal goes out on the preview's own thread: queued when the
        // call comes from another thread, at once when it comes from the same one.
        QMetaObject::invokeMethod(self.data(), [self] {
            if (self) {
                ++self->m_uninstallCount;
                emit self->uninstalled();
            }
        });
        return std::nullopt;
    };
    // True for "empty", "warnings" and any unknown name. Those models start with no packages and
    // get them from the load callback; "warnings" has to scan, because its two messages come from
    // load.
    const bool scanned = m_fixture != u"idle" && m_fixture != u"packages" && m_fixture != u"failed";
    m_model = new CLIPackageModel(environment, scanned ? QList<CLIPackage>() : m_installed, std::nullopt, this);
    if (scanned) {
        m_model->scan();
    } else if (!m_installed.isEmpty()) {
        // Chosen by name, so the selection does not depend on the order merge returns. "failed"
        // passes through here too, before its own selection below.
        for (const CLIPackage &p : m_model->packages()) {
            if (p.name == u"openssl@3")
                m_model->select(p);
        }
    }
    if (failing) {
        // typescript is the package whose folder the prepared npm error names, so the selection
        // and the message agree.
        for (const CLIPackage &p : m_model->packages()) {
            if (p.name == u"typescript")
                m_model->select(p);
        }
        // Must follow the selection, since it acts on what is selected. The error then arrives by
        // the same route as that of a real uninstall, through the callback.
        m_model->uninstallSelected({});
    }
    // Emitted last, so bindings read a model whose scan or uninstall has already been asked for.
    emit modelChanged();
}
