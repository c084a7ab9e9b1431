/*
 * Checks the listing, merging and uninstalling of Homebrew, npm, pipx and cargo packages, mostly
 * by running shell scripts that play the package managers in a temporary folder. A test writes a
 * fake, puts its path in the shared setup, calls a provider or the service, and compares the
 * packages, warnings and status text that come back. The fakes leave their arguments and
 * environment in files, which the test reads afterwards to see how the tool was called. A later
 * run of the same fake overwrites those files, so they must be read before the next run. Parsing,
 * path and merge rules are also checked directly on built values, without a process.
 */
#include "Services/CLIPackage.h"
#include "Services/CLIPackageService.h"
#include "Services/CLIProcess.h"
#include "Services/HomebrewProvider.h"
#include "Services/NpmProvider.h"
#include "Services/PipxCargoProviders.h"

#include "support/ProcessFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The em dash is what a package shows as its version when the listing gives no usable text for it:
// a missing field, a JSON null or a number.
const QString dash = QString(QChar(0x2014));

// Builds the warning expected when a tool ran but its output could not be used. The subject
// differs by provider: Homebrew passes the prefix path, the others pass "npm", "pipx" or "Cargo"
// with exactly that capitalisation.
QString unreadable(const QString &what)
{
    return QStringLiteral("无法读取 ") + what + QStringLiteral(" 的软件列表。");
}

// The fatal assertion needs a function returning void, and it leaves only this function: after a
// failed open the calling test goes on without the file. The file is flushed and closed on return,
// so a script written here is complete before it is run.
void writeFile(const QString &path, const QByteArray &content)
{
    // Opening a QFile does not create missing folders, so the parents are made first. This lets
    // tests name deep paths such as "tree/sub/b" directly.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A temporary home and a folder of fake tools: small shell scripts that print recorded
// outputs and note their arguments and environment.
class FakeTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Home and bin are separate folders under one root. Provider lookups below home, such as
        // .nvm or .cargo/bin, therefore find nothing but what a test has put there.
        home = m_root.filePath(QStringLiteral("home"));
        bin = m_root.filePath(QStringLiteral("bin"));
        QDir().mkpath(home);
        QDir().mkpath(bin);
        setup.home = home;
        // The candidate lists and the search path start out empty, so that a package manager
        // installed on the test machine does not enter the results. A test then names the fakes it
        // wants.
        setup.brewCandidates = QStringList();
        setup.npmCandidates = QStringList();
        setup.pipxCandidates = QStringList();
        setup.cargoCandidates = QStringList();
        setup.searchPath = QStringList();
        // By default du fails with a message. A test that expects sizes from du must replace this
        // script, as the Homebrew listing test does.
        setup.duPath = tool(QStringLiteral("du"), "echo du-not-expected >&2; exit 1\n");
    }

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    // Writes an executable script; its body sees the recorded outputs folder as $OUT.
    QString tool(const QString &name, const QByteArray &body, const QString &folder = {})
    {
        const QString where = folder.isEmpty() ? bin : folder;
        QDir().mkpath(where);
        const QString file = where + u'/' + name;
        // The prologue writes one argument per line and then the environment, before the body
        // runs, so a body may exit or hang afterwards. env is called by its full path because some
        // runs replace PATH. The files are named after the tool alone: two fakes of the same name
        // in different folders share them, and a provider that calls its tool several times leaves
        // only the last call.
        writeFile(file, "#!/bin/sh\nOUT='" + m_root.path().toUtf8() + "'\nprintf '%s\\n' \"$@\" > \"$OUT/"
                            + name.toUtf8() + ".args\"\n/usr/bin/env > \"$OUT/" + name.toUtf8() + ".env\"\n" + body);
        ::chmod(QFile::encodeName(file).constData(), 0755);
        return file;
    }

    // The output file a fake prints with cat.
    QByteArray catOf(const QString &name, const QByteArray &content)
    {
        // Keeping the output in a file spares JSON quotes, backslashes and non-ASCII text from
        // shell escaping. The file is written at once, so reusing a name changes what an earlier
        // fake will print. The returned command ends in a newline, so ";;" or "exit 1" can be
        // appended to it.
        writeFile(path(name), content);
        return "cat '" + path(name).toUtf8() + "'\n";
    }

    // A missing record reads as an empty string, just like an empty one. A test that must prove a
    // tool was not run has to check that the file does not exist.
    QString recorded(const QString &name) const
    {
        QFile file(m_root.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Owns the whole tree and removes it when the fixture is destroyed. GoogleTest builds a new
    // fixture for each test, so fakes and records do not carry over from one test to the next.
    QTemporaryDir m_root;
    QString home;
    QString bin;
    CLIPackageSetup setup;
};

// Fills in the fields that identity, merging and uninstalling need and leaves size, date and
// dependents at their defaults. The command is harmless; tests that check an uninstall put a fake
// in its place.
CLIPackage package(CLIPackageManager manager, const QString &name, const QString &source = {},
                   const QStringList &dependencies = {})
{
    CLIPackage p;
    p.manager = manager;
    p.name = name;
    p.version = QStringLiteral("1.0");
    p.sourceLabel = source;
    p.commandPath = QStringLiteral("/usr/bin/true");
    p.uninstallArguments = {QStringLiteral("uninstall"), name};
    p.dependencies = dependencies;
    return p;
}

// Keeps the list's order, so comparing the returned names also pins the order of the packages.
// Where order is not part of the check, the caller sorts first.
QStringList names(const QList<CLIPackage> &packages)
{
    QStringList out;
    for (const CLIPackage &p : packages)
        out.append(p.name);
    return out;
}

// Returns a pointer into the given list, so the list must outlive it and stay unchanged; callers
// keep the provider result in a local variable for that reason. The first match wins, and an
// absent name gives a null pointer.
const CLIPackage *find(const QList<CLIPackage> &packages, const QString &name)
{
    for (const CLIPackage &p : packages)
        if (p.name == name)
            return &p;
    return nullptr;
}

} // namespace

// --- records

TEST(CLIPackageRecords, ManagerCasesAndRawValues)
{
    const auto cases = allCases<CLIPackageManager>();
    ASSERT_EQ(cases.size(), 5u);
    EXPECT_EQ(rawValue(cases[0]), "homebrewFormula");
    EXPECT_EQ(rawValue(cases[4]), "cargo");
    // Raw values are matched exactly: a difference in case, a short form such as "brew" or an
    // empty text gives no manager at all rather than a default.
    for (const char *text : {"Npm", "CARGO", "homebrewformula", "brew", ""})
        EXPECT_FALSE(fromRawValue<CLIPackageManager>(QString::fromLatin1(text))) << text;
    EXPECT_EQ(fromRawValue<CLIPackageManager>(u"pipx"), CLIPackageManager::pipx);
    EXPECT_EQ(CLIPackageManagers::displayName(CLIPackageManager::homebrewCask), "Homebrew");
    EXPECT_EQ(CLIPackageManagers::displayName(CLIPackageManager::cargo), "Cargo");
    // The display name of a cask is just "Homebrew", so the badge is what tells the user that the
    // entry is a cask.
    EXPECT_EQ(CLIPackageManagers::badge(CLIPackageManager::homebrewCask), "CASK");
    EXPECT_TRUE(CLIPackageManagers::listsDependencies(CLIPackageManager::npm));
    EXPECT_FALSE(CLIPackageManagers::listsDependencies(CLIPackageManager::homebrewCask));
}

TEST(CLIPackageRecords, IdentityIsManagerSourceAndName)
{
    const CLIPackage formula = package(CLIPackageManager::homebrewFormula, "wget", "/opt/homebrew");
    const CLIPackage cask = package(CLIPackageManager::homebrewCask, "wget", "/opt/homebrew");
    EXPECT_EQ(formula.id(), "homebrewFormula|/opt/homebrew|wget");
    EXPECT_EQ(cask.id(), "homebrewCask|/opt/homebrew|wget");
    CLIPackage npm = package(CLIPackageManager::npm, "@types/node", "npm -g");
    // The version is changed before the id is read, to show that it plays no part in it. A package
    // therefore keeps its identity across an upgrade.
    npm.version = "9.9";
    EXPECT_EQ(npm.id(), "npm|npm -g|@types/node");
    CLIPackage bigger = formula;
    bigger.bytes = 10;
    // Equality looks at the size while the id does not. A package measured again thus compares as
    // changed but is still recognised as the same entry.
    EXPECT_NE(bigger, formula);
    EXPECT_EQ(bigger.id(), formula.id());
    // Qt demands equal hashes only for equal values, so differing hashes are more than the
    // contract asks. The line pins that the size takes part in the hash.
    EXPECT_NE(qHash(bigger), qHash(formula));
    // The id of an installation is its cleaned prefix: "." is dropped and "homebrew/.." cancels
    // out, leaving /opt/homebrew. The brew path and the version text do not appear in it, so two
    // brews reporting one prefix count as one installation.
    EXPECT_EQ((HomebrewInstallation{"/b", "/opt/./homebrew/../homebrew", "x"}).id(), "/opt/homebrew");
}

TEST(CLIPackageRecords, UnsafeNamesAreRefused)
{
    using M = CLIPackageManager;
    // A name ends up as a command argument and as part of a path. A leading dash would be read as
    // an option, and slashes or dot names would lead out of the package folder. npm alone may have
    // one slash, after a non-empty @scope, and the part behind it must pass the same tests:
    // "@scope/name" is accepted, "@scope/-x" and "@a/b/c" are not.
    const struct
    {
        M manager;
        QString name;
        bool safe;
    } cases[] = {
        {M::homebrewFormula, "wget", true},
        {M::homebrewFormula, "python@3.12", true},
        {M::homebrewFormula, "-rf", false},
        {M::homebrewFormula, "--force", false},
        {M::homebrewFormula, "a/b", false},
        {M::homebrewFormula, ".", false},
        {M::homebrewFormula, "..", false},
        {M::homebrewFormula, "", false},
        {M::homebrewFormula, QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {M::npm, "@scope/name", true},
        {M::npm, "@scope/../x", false},
        {M::npm, "@/x", false},
        {M::npm, "@a/b/c", false},
        {M::npm, "a/b", false},
        {M::npm, "@scope/-x", false},
        {M::npm, "..", false},
        {M::pipx, "black", true},
        {M::pipx, "../black", false},
        {M::cargo, "ripgrep", true},
        {M::cargo, "-V", false},
        {M::pipx, QStringLiteral("блэк"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLIPackageManagers::isSafePackageName(c.manager, c.name), c.safe) << c.name.toStdString();
}

// --- runner

TEST(CLIProcessRunner, FailureSummary)
{
    const QString emoji = QStringLiteral("👨‍👩‍👧"); // one user-perceived character of five code points
    // Trimmed stderr comes first, then trimmed stdout, then a sentence with the exit status. In
    // the first case stderr is only white space, so "word" from stdout is used. The cut is at 600
    // user-perceived characters: 600 stay as they are, 700 become 600 plus an ellipsis. The emoji
    // row shows that code units are not what is counted, as one such family takes eight of them.
    const struct
    {
        QString out;
        QString err;
        int status;
        QString expected;
    } cases[] = {
        {"word\n", "  \n\t", 1, "word"},
        {"ignored", " Error: gone \n", 1, "Error: gone"},
        {"", QString(700, u'x'), 1, QString(600, u'x') + QChar(0x2026)},
        {"", QString(600, u'y'), 1, QString(600, u'y')},
        {"", emoji.repeated(601), 1, emoji.repeated(600) + QChar(0x2026)},
        {"", "", 3, "包管理器以状态 3 退出，没有输出。"},
    };
    for (const auto &c : cases) {
        CLIProcessResult result{c.out.toStdString(), c.err, c.status, false};
        EXPECT_EQ(result.failureSummary(), c.expected) << c.err.left(20).toStdString();
    }
    // Even a result with nothing set gives some text, so a caller can show the summary without
    // testing for an empty one.
    EXPECT_FALSE(CLIProcessResult{}.failureSummary().isEmpty());
}

TEST(CLIProcessRunner, Environments)
{
    const auto brew = CLIProcess::toolEnvironment("/opt/homebrew/bin/brew");
    // The tool's own folder comes first, so that helpers lying beside it are found before others.
    // Duplicates are not removed, which is why /opt/homebrew/bin stands here twice.
    EXPECT_EQ(brew.value("PATH"), "/opt/homebrew/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
    EXPECT_EQ(brew.value("HOME"), qEnvironmentVariable("HOME"));
    const auto pipx = CLIProcess::toolEnvironment("/usr/bin/pipx", "/home/u", ".local/bin");
    // The third argument is a folder relative to the given home. It goes behind the tool's own
    // folder and before the fixed list.
    EXPECT_EQ(pipx.value("PATH"),
              "/usr/bin:/home/u/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");

    const auto homebrew = CLIProcess::homebrewEnvironment({"/usr/local/bin/brew", "/usr/local", "Homebrew 4"});
    EXPECT_EQ(homebrew.value("HOMEBREW_PREFIX"), "/usr/local");
    // Automatic updates would make a plain listing slow and dependent on the network, and colour
    // codes would mix with the text to be parsed, so both are switched off.
    EXPECT_EQ(homebrew.value("HOMEBREW_NO_AUTO_UPDATE"), "1");
    EXPECT_EQ(homebrew.value("HOMEBREW_COLOR"), "0");

    CLIPackage npm = package(CLIPackageManager::npm, "typescript", "npm -g");
    npm.commandPath = "/usr/bin/npm";
    const auto npmEnv = CLIProcess::uninstallEnvironment(npm, "/home/u");
    // This npm setting answers prompts with yes. Without it an uninstall that asks a question
    // would have nobody to reply.
    EXPECT_EQ(npmEnv.value("npm_config_yes"), "true");
    EXPECT_FALSE(npmEnv.contains("HOMEBREW_PREFIX"));
    EXPECT_TRUE(npmEnv.value("PATH").startsWith("/usr/bin:/home/u/.local/bin:/home/u/.cargo/bin:/opt/homebrew/bin"));
    CLIPackage cask = package(CLIPackageManager::homebrewCask, "firefox", "/opt/homebrew");
    // The package's command is /usr/bin/true here, so the expected prefix can only come from its
    // source label. For Homebrew packages that label must therefore stay the plain prefix path.
    EXPECT_EQ(CLIProcess::uninstallEnvironment(cask, "/home/u").value("HOMEBREW_PREFIX"), "/opt/homebrew");
    const auto cargoEnv = CLIProcess::uninstallEnvironment(package(CLIPackageManager::cargo, "rg", "cargo"), "/home/u");
    EXPECT_FALSE(cargoEnv.contains("npm_config_yes"));
    EXPECT_FALSE(cargoEnv.contains("HOMEBREW_PREFIX"));
}

TEST_F(FakeTools, RunnerCapturesWithoutShellAndKeepsStreamsApart)
{
    EXPECT_FALSE(CLIProcess::run(path("missing"), {}, std::nullopt, 5));
    const QString t = tool("t", "printf '\\377\\376bad'\nprintf 'fine\\n' >&2\nexit 4\n");
    // The three arguments would each mean something to a shell: a space splits words, $(...) runs
    // a command, and a semicolon ends one. They must arrive unchanged as three separate arguments.
    const auto result = CLIProcess::run(t, {"a b", "$(touch x)", ";"}, std::nullopt, 20);
    ASSERT_TRUE(result);
    // The fake prints two bytes that are not valid UTF-8. The text form is then empty instead of
    // partly decoded, while the raw bytes remain available in full.
    EXPECT_EQ(result->stdoutText(), "");
    EXPECT_EQ(result->stdoutBytes, "\377\376bad");
    EXPECT_EQ(result->stderrText, "fine\n");
    // A non-zero exit is an ordinary result and not an error of the run. Judging the status is
    // left to the caller, since some providers accept output from a tool that failed.
    EXPECT_EQ(result->status, 4);
    EXPECT_FALSE(result->timedOut);
    EXPECT_EQ(recorded("t.args"), "a b\n$(touch x)\n;\n");
    EXPECT_FALSE(QFileInfo::exists(path("x")));

    // Several megabytes on both streams arrive whole.
    const QString flood =
        tool("flood", "head -c 3000000 /dev/zero | tr '\\000' a\nhead -c 2000000 /dev/zero | tr '\\000' b >&2\n");
    // Both amounts are far larger than a pipe buffer. The tool fills stdout first and then stderr,
    // so a runner that read one stream to its end before the other could leave the tool blocked on
    // a full pipe.
    const auto big = CLIProcess::run(flood, {}, std::nullopt, 60);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->stdoutBytes.size(), 3000000u);
    EXPECT_EQ(big->stderrText.size(), 2000000);

    // A set environment is what the child sees.
    const auto env = CLIProcess::run(t, {}, CLIProcess::Environment{{"PATH", "/x:/y"}, {"ONLY", "1"}}, 20);
    ASSERT_TRUE(env);
    // The shell may add variables of its own, so the record is searched for the given entries and
    // not compared as a whole.
    EXPECT_TRUE(recorded("t.env").contains("ONLY=1"));
    EXPECT_TRUE(recorded("t.env").contains("PATH=/x:/y"));
}

TEST_F(FakeTools, RunnerEndsHangsAndIsNotHeldByGrandchildren)
{
    // The child exits at once and leaves a grandchild holding its outputs.
    const QString leaves = tool("leaves", "sleep 10 &\necho done\n");
    QElapsedTimer timer;
    timer.start();
    // The background sleep inherits stdout and keeps the pipe open after the tool itself has
    // ended. End of output therefore cannot be the sign that the tool is done. The last argument
    // is the short grace in seconds.
    const auto left = CLIProcess::run(leaves, {}, std::nullopt, 30, 0.2);
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->timedOut);
    EXPECT_EQ(left->stdoutText(), "done\n");
    // The bound lies below the 30 second limit handed to the run, so waiting out that limit would
    // fail here. It is wide enough for a heavily loaded machine.
    EXPECT_LT(timer.elapsed(), 25000);

    // A child that ignores SIGTERM is killed after the grace.
    const QString stubborn = tool("stubborn", "trap '' TERM\necho started\nwhile :; do sleep 1; done\n");
    // It must have set its trap before the limit ends.
    const auto hung = withGrowingTimeLimit(
        0.3, [&](double limit) { return CLIProcess::run(stubborn, {}, std::nullopt, limit, 0.3); },
        [](const auto &run) { return run && run->stdoutBytes.empty(); });
    // "started" is printed after the trap is set, so having it proves that SIGTERM was already
    // being ignored. A run without output ended too early to show anything, which is what the last
    // callback above reports.
    ASSERT_TRUE(hung);
    EXPECT_TRUE(hung->timedOut);
    // Output that arrived before the limit is kept although the run timed out.
    EXPECT_EQ(hung->stdoutText(), "started\n");
}

TEST_F(FakeTools, AToolWritingPastTheCapIsStoppedAndNamedInTheWarning)
{
    const QString tooLarge = QStringLiteral("%1 的输出超过 64 MB 上限，命令已停止。");
    // Writes without end, a valid listing first, so a cut output would look like a list.
    const QByteArray endless = "echo '{\"venvs\": {}, \"pad\": \"'\nexec yes padding\n";

    // The limit of 600 seconds is far longer than writing 64 MB takes, so the size cap is what
    // ends the run. exec replaces the shell with yes, which makes the writer the direct child that
    // gets stopped.
    const auto run = CLIProcess::run(tool("pipx", endless), {}, std::nullopt, 600);
    // Going past the cap is an error without a result, unlike a time-out, which still returns the
    // output so far. A caller thus cannot parse a cut listing by mistake.
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind, CLIProcess::Failure::Kind::outputTooLarge);
    EXPECT_EQ(run.error().message, tooLarge.arg("pipx"));

    // The loaders are stored as functions because each writes its fake only when called. Writing
    // and loading thus stay together for one provider at a time.
    const struct
    {
        const char *tool;
        std::function<CLIPackageService::ProviderResult()> load;
    } providers[] = {
        {"pipx",
         [&] {
             setup.pipxCandidates = QStringList{tool("pipx", endless)};
             return PipxProvider::load(setup);
         }},
        {"cargo",
         [&] {
             setup.cargoCandidates = QStringList{tool("cargo", endless)};
             return CargoProvider::load(setup);
         }},
        {"npm",
         [&] {
             setup.npmCandidates = QStringList{tool("npm", endless)};
             return NpmProvider::load(setup);
         }},
        {"brew",
         [&] {
             // This fake answers --prefix and --version properly and floods on other arguments.
             // Otherwise the installation would not be recognised and its listing would never be
             // asked for.
             const QString brew =
                 tool("brew", "case \"$1\" in\n--prefix) echo /opt/fake ;;\n--version) echo 'Homebrew 4' ;;\n"
                              "*) "
                                  + endless + " ;;\nesac\n");
             setup.brewCandidates = QStringList{brew};
             return HomebrewProvider::load(setup);
         }},
    };
    for (const auto &p : providers) {
        const auto result = p.load();
        EXPECT_TRUE(result.packages.isEmpty()) << p.tool;
        // The list must hold exactly this one warning: the size message takes the place of the
        // general one about an unreadable listing, and it names the tool by its file name.
        EXPECT_EQ(result.warnings, QStringList{tooLarge.arg(p.tool)}) << p.tool;
    }

    // The local variable hides the helper function of the same name, so the helper has to be
    // called with a leading "::".
    CLIPackage package = ::package(CLIPackageManager::cargo, "ripgrep", "cargo");
    package.commandPath = tool("cargo", endless);
    EXPECT_EQ(CLIPackageService::uninstall(package, setup), tooLarge.arg("cargo"));
}

TEST_F(FakeTools, AllocatedSize)
{
    EXPECT_EQ(CLIProcess::allocatedSize(path("none")), 0);
    writeFile(path("tree/a"), QByteArray(10000, 'a'));
    writeFile(path("tree/sub/b"), QByteArray(5000, 'b'));
    struct stat a
    {
    }, b{};
    ::stat(QFile::encodeName(path("tree/a")).constData(), &a);
    ::stat(QFile::encodeName(path("tree/sub/b")).constData(), &b);
    // The expected size is read back with stat, because the number of allocated blocks depends on
    // the file system. st_blocks counts units of 512 bytes. The two files alone make up the sum:
    // blocks used by the folders themselves are left out.
    EXPECT_EQ(CLIProcess::allocatedSize(path("tree")), (a.st_blocks + b.st_blocks) * 512);
    EXPECT_EQ(CLIProcess::allocatedSize(path("tree/a")), a.st_blocks * 512);
}

// --- Homebrew

namespace {

// Trimmed from a real "brew info --json=v2 --installed".
const QByteArray brewInfo = R"({
  "formulae": [
    {"name": "wget", "full_name": "wget", "desc": "Internet file retriever\n", "homepage": "https://www.gnu.org/software/wget/",
     "versions": {"stable": "1.24.5", "head": null, "bottle": true}, "keg_only": false,
     "dependencies": ["libidn2", "openssl@3"],
     "installed": [{"version": "1.21", "time": 1600000000, "installed_on_request": true},
                   {"version": "1.24.5", "time": 1710000000, "installed_on_request": true, "used_options": []}]},
    {"name": "libidn2", "desc": "   ", "homepage": "  ", "versions": {"stable": "2.3.7"},
     "installed": [{"version": "2.3.7", "time": 1700000000, "installed_on_request": false}]},
    {"name": "openssl@3", "desc": "Cryptography and SSL/TLS 工具包 ✓", "homepage": "https://openssl.org"},
    {"name": "../evil", "desc": "never listed"}
  ],
  "casks": [
    {"token": "firefox", "name": ["Firefox"], "desc": "Web browser", "homepage": "https://www.mozilla.org/firefox/",
     "version": "125.0", "artifacts": [{"uninstall": [{"quit": "org.mozilla.firefox"}]}, {"app": ["Firefox.app"]}]},
    {"token": "font-x", "version": null, "artifacts": [{"font": ["x.ttf"]}]}
  ]
})";

} // namespace

TEST_F(FakeTools, HomebrewListsFormulaeAndCasksOfOneInstallation)
{
    const QString prefix = path("brew");
    writeFile(prefix + "/Cellar/wget/1.24.5/bin/wget", "x");
    writeFile(prefix + "/Caskroom/font-x/x.ttf", QByteArray(8192, 'f'));
    const QString brew =
        tool("brew", "case \"$1\" in\n--prefix) echo '" + prefix.toUtf8()
                         + "' ;;\n--version) printf '\\n\\nHomebrew 4.2.18\\nHomebrew/homebrew-core\\n' ;;\ninfo) "
                         + catOf("info.json", brewInfo) + ";;\nesac\n");
    // The first candidate does not exist and is passed over without a warning; the search goes on
    // with the next one.
    setup.brewCandidates = QStringList{path("absent/brew"), brew};
    setup.duPath = tool("du", "printf '1234\\t" + prefix.toUtf8() + "/Cellar/wget\\n99\\t" + prefix.toUtf8()
                                  + "/Cellar\\nbad line\\nx\\t/y\\n'\n");

    const auto result = HomebrewProvider::load(setup);
    EXPECT_TRUE(result.warnings.isEmpty());
    // The version is the first line that is not empty: the fake prints two empty lines before
    // "Homebrew 4.2.18", and the line after it is ignored.
    EXPECT_EQ(result.statusText, "Homebrew 4.2.18 \u00B7 " + prefix);
    // Formulae come first, then casks, both in the order of the listing. "../evil" is missing
    // because its name fails the safety check, and it is dropped without a warning.
    EXPECT_EQ(names(result.packages), QStringList({"wget", "libidn2", "openssl@3", "firefox", "font-x"}));
    // The record shows the last of the fake's calls. That it is the info call means prefix and
    // version were asked before the listing.
    EXPECT_EQ(recorded("brew.args"), "info\n--json=v2\n--installed\n");
    const QString env = recorded("brew.env");
    EXPECT_TRUE(env.contains("HOMEBREW_NO_AUTO_UPDATE=1"));
    EXPECT_TRUE(env.contains("HOMEBREW_PREFIX=" + prefix + "\n"));
    EXPECT_TRUE(recorded("du.args").startsWith("-d\n1\n-k\n" + prefix + "/Cellar\n"));

    const CLIPackage *wget = find(result.packages, "wget");
    ASSERT_TRUE(wget);
    EXPECT_EQ(wget->version, "1.24.5");
    EXPECT_EQ(wget->summary, "Internet file retriever");
    EXPECT_EQ(wget->homepage, QUrl("https://www.gnu.org/software/wget/"));
    // Two versions are recorded as installed. The date is that of the later entry, 1710000000, and
    // not the 1600000000 of the first.
    EXPECT_EQ(wget->installedAt, QDateTime::fromSecsSinceEpoch(1710000000, Qt::UTC));
    // du was called with -k, so its 1234 are units of 1024 bytes, giving 1,263,616 bytes. The
    // malformed lines in its output do not disturb this value.
    EXPECT_EQ(wget->bytes, 1234 * 1024);
    EXPECT_EQ(wget->installPath, prefix + "/Cellar/wget");
    EXPECT_EQ(wget->commandPath, brew);
    EXPECT_EQ(wget->uninstallArguments, QStringList({"uninstall", "--formula", "wget"}));
    EXPECT_EQ(wget->dependencies, QStringList({"libidn2", "openssl@3"}));
    EXPECT_FALSE(wget->isDependency);
    const CLIPackage *libidn2 = find(result.packages, "libidn2");
    // The flag is the reverse of installed_on_request: wget was asked for and is no dependency,
    // while libidn2 came along with something else.
    EXPECT_TRUE(libidn2->isDependency);
    EXPECT_EQ(libidn2->summary, "");
    // A homepage of blanks is treated as absent, so the optional is empty instead of holding an
    // empty address.
    EXPECT_FALSE(libidn2->homepage);
    EXPECT_EQ(libidn2->bytes, 0);
    const CLIPackage *openssl = find(result.packages, "openssl@3");
    // This formula has neither a "versions" nor an "installed" field. It is still listed, with the
    // dash as version and no date, because missing details do not spoil an entry.
    EXPECT_EQ(openssl->version, dash);
    EXPECT_FALSE(openssl->installedAt);
    EXPECT_EQ(openssl->summary, "Cryptography and SSL/TLS 工具包 ✓");

    const CLIPackage *firefox = find(result.packages, "firefox");
    // The first artifact is an uninstall step without an app and is skipped. "Firefox.app" from
    // the next one is placed in /Applications.
    EXPECT_EQ(firefox->installPath, "/Applications/Firefox.app");
    EXPECT_EQ(firefox->uninstallArguments, QStringList({"uninstall", "--cask", "firefox"}));
    const CLIPackage *font = find(result.packages, "font-x");
    EXPECT_EQ(font->version, dash);
    EXPECT_EQ(font->installPath, prefix + "/Caskroom/font-x");
    // du printed nothing for this cask, so its size has to come from the file written under
    // Caskroom. A cask without an app falls back to that folder.
    EXPECT_GT(font->bytes, 0);
    EXPECT_TRUE(font->installedAt);
}

TEST_F(FakeTools, HomebrewInstallationsAndFailures)
{
    const QString a = path("a"), b = path("b");
    const auto brewAt = [&](const QString &name, const QString &prefix, const QByteArray &info) {
        // The listing body is followed directly by ";;", so callers must end it with a newline.
        // The version answer begins with a line of three blanks, which is treated differently from
        // an empty line.
        return tool(name, "case \"$1\" in\n--prefix) printf '%s\\n' '" + prefix.toUtf8()
                              + "' ;;\n--version) printf '   \\nHomebrew 4\\n' ;;\ninfo) " + info + ";;\nesac\n");
    };
    // Two candidates that report the same prefix give one installation; the first wins.
    const QString first = brewAt("brew1", a, catOf("a.json", R"({"formulae":[{"name":"jq"}],"casks":[]})"));
    // Prefix "a/." cleans to "a", so this brew is the same installation as the first. The other
    // two drop out because one reports a relative prefix and the other fails.
    const QString same = brewAt("brew2", a + "/.", "exit 9\n");
    const QString relative = tool("brew3", "echo relative/prefix\n");
    const QString failing = tool("brew4", "exit 1\n");
    setup.brewCandidates = QStringList{first, same, relative, failing};
    const auto found = HomebrewProvider::installations(setup);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].brewPath, first);
    EXPECT_EQ(found[0].version, ""); // a first line of blanks counts and trims to nothing

    // A second prefix whose listing hangs: its time-out warning, the first one's packages.
    const QString hanging = brewAt("brew5", b, "sleep 30\n");
    setup.brewCandidates = QStringList{first, hanging};
    setup.limits.grace = 0.2;
    // The first listing must end within the limit.
    auto result = withGrowingTimeLimit(
        0.5,
        [&](double limit) {
            setup.limits.brewList = limit;
            return HomebrewProvider::load(setup);
        },
        [&](const CLIPackageService::ProviderResult &r) { return r.warnings.contains(a + " 的包管理器响应超时。"); });
    // The hanging prefix costs its own packages only; the listing of the other one is still used.
    EXPECT_EQ(names(result.packages), QStringList{"jq"});
    EXPECT_EQ(result.warnings, QStringList{b + " 的包管理器响应超时。"});
    // With more than one prefix the status gives their number instead of version and path. A
    // prefix whose listing failed is counted as well.
    EXPECT_EQ(result.statusText, "2 个 Homebrew 前缀");

    // Broken and empty output: the unreadable warning; non-zero exit with valid JSON: listed.
    setup.limits.brewList = CLITimeLimits{}.brewList;
    // The JSON breaks off in the middle of an object. The normal time limit was put back just
    // above, since the short one could turn a slow fake into a time-out with a different warning.
    const QString broken = brewAt("brew6", b, "printf '{\"formulae\": [{\"name\": \"x\"'\n");
    const QString empty = brewAt("brew7", path("c"), "exit 1\n");
    const QString exitOne =
        brewAt("brew8", path("d"), catOf("d.json", R"({"formulae":[{"name":"tree"}]})") + "exit 1\n");
    setup.brewCandidates = QStringList{broken, empty, exitOne};
    result = HomebrewProvider::load(setup);
    // The exit status does not decide here: prefix d exits with 1 after printing valid JSON, and
    // its package is listed. What matters is whether the output can be read.
    EXPECT_EQ(names(result.packages), QStringList{"tree"});
    EXPECT_EQ(result.warnings, QStringList({unreadable(b), unreadable(path("c"))}));

    // Nothing installed: nothing at all.
    setup.brewCandidates = QStringList{path("nowhere/brew")};
    // A missing Homebrew is a normal state and no failure, so the result equals a default one,
    // without warning or status text.
    EXPECT_EQ(HomebrewProvider::load(setup), CLIPackageService::ProviderResult{});
}

TEST_F(FakeTools, HomebrewEnvelopesFailOnTheirOwn)
{
    const HomebrewInstallation installation{"/x/brew", path("p"), "Homebrew"};
    // An app entry that is not text breaks the cask envelope only.
    const QByteArray badCasks =
        R"({"formulae":[{"name":"jq"}],"casks":[{"token":"t","artifacts":[{"app":["A.app",{"target":"B.app"}]}]}]})";
    // Both calls get the same bytes, but each judges only its own part. The app entry that is an
    // object therefore leaves the formulae readable while the casks are refused as a whole.
    EXPECT_TRUE(HomebrewProvider::formulaPackages(badCasks, installation, {}));
    EXPECT_FALSE(HomebrewProvider::caskPackages(badCasks, installation, setup));
    const QByteArray badFormulae = R"({"formulae":[{"name":5}],"casks":[{"token":"t"}]})";
    EXPECT_FALSE(HomebrewProvider::formulaPackages(badFormulae, installation, {}));
    EXPECT_EQ(HomebrewProvider::caskPackages(badFormulae, installation, setup)->size(), 1);
    // The entry of 100,000 opening brackets checks that very deep nesting ends as an ordinary
    // failure instead of exhausting the stack. In the last entry a single element of the wrong
    // type makes the whole list unreadable.
    for (const QByteArray &junk : {QByteArray(), QByteArray("[]"), QByteArray("null"), QByteArray(100000, '['),
                                   QByteArray("{\"formulae\":{}}"), QByteArray("{\"formulae\":[1]}")})
        EXPECT_FALSE(HomebrewProvider::formulaPackages(junk, installation, {}));
}

TEST(HomebrewProviderParts, CaskLocations)
{
    const HomebrewInstallation installation{"/opt/homebrew/bin/brew", "/opt/homebrew", "Homebrew"};
    using Artifacts = QList<std::pair<QStringList, std::optional<QString>>>;
    // An absolute target wins over the app's name, and a relative one is ignored. Entries without
    // a name are passed over, and with no entry left the Caskroom folder is used. The result must
    // lie inside /Applications or the home's Applications folder: "/Applications/.." cleans to "/"
    // and the folder itself is refused too, as treating it as the app would cover everything in
    // it. "../../usr" cleans to /usr and is refused as well.
    const struct
    {
        Artifacts artifacts;
        std::optional<QString> expected;
    } cases[] = {
        {{{{"Foo.app"}, QString("/Applications/Bar.app")}}, QString("/Applications/Bar.app")},
        {{{{"Foo.app"}, QString("Bar.app")}}, QString("/Applications/Foo.app")},
        {{{{}, std::nullopt}, {{"Second.app"}, std::nullopt}}, QString("/Applications/Second.app")},
        {{{{"Foo.app"}, QString("/home/u/Applications/Foo.app")}}, QString("/home/u/Applications/Foo.app")},
        {{}, QString("/opt/homebrew/Caskroom/tok")},
        {{{{"Foo.app"}, QString("/")}}, std::nullopt},
        {{{{"Foo.app"}, QString("/Applications/..")}}, std::nullopt},
        {{{{"Foo.app"}, QString("/Applications")}}, std::nullopt},
        {{{{"Foo.app"}, QString("/etc")}}, std::nullopt},
        {{{{"../../usr"}, std::nullopt}}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HomebrewProvider::caskLocation(c.artifacts, "tok", installation, "/home/u"), c.expected)
            << c.expected.value_or("refused").toStdString();
}

TEST(HomebrewProviderParts, DuLines)
{
    // A line is split at its first tab and keyed by the last part of its path, so a later tab
    // stays in the name. The total for the Cellar folder itself appears under "Cellar".
    const auto sizes = HomebrewProvider::parseDuOutput(
        "1234\t/opt/homebrew/Cellar/wget\n8\t/opt/homebrew/Cellar\n\t/x/empty-size\nabc\t/x/nan\n5\t/x/tab\tin name\n"
        "7\t/x/wget\n9223372036854775807\t/x/huge\nno tab\n");
    EXPECT_EQ(sizes.value("wget"), 7 * 1024); // a later line replaces an earlier one
    EXPECT_EQ(sizes.value("Cellar"), 8 * 1024);
    EXPECT_EQ(sizes.value("tab\tin name"), 5 * 1024);
    // This count is already the largest 64-bit value, and multiplying it by 1024 would overflow.
    // The size stops at the maximum instead of turning negative.
    EXPECT_EQ(sizes.value("huge"), std::numeric_limits<qint64>::max());
    EXPECT_FALSE(sizes.contains("empty-size"));
    EXPECT_FALSE(sizes.contains("nan"));
}

// --- npm

TEST_F(FakeTools, NpmListsGlobalPackagesWithTheirMetadata)
{
    const QString root = path("global/lib/node_modules");
    writeFile(
        root + "/typescript/package.json",
        R"({"name":"typescript","version":"5.4.5","description":"TypeScript is a language","homepage":"https://www.typescriptlang.org/","dependencies":{"b":"1","a":"2"}})");
    writeFile(root + "/typescript/lib/tsc.js", QByteArray(5000, 't'));
    writeFile(root + "/@vue/cli/package.json",
              R"({"version":"5.0.8","description":"命令行界面 🚀","homepage":{"url":"x"}})");
    writeFile(root + "/lonely/package.json", "{not json");
    writeFile(root + "/nothing/.keep", "");
    // The entries take different routes: "@vue/cli" has its version filled in from package.json,
    // "lonely" has a broken package.json, "nothing" has none, and "Zod" has no folder at all.
    // "npm" and "corepack" are skipped on purpose and "-evil" is refused for its name.
    const QByteArray listing = R"({
  "name": "lib",
  "dependencies": {
    "typescript": {"version": "5.4.5", "overridden": false},
    "npm": {"version": "10.5.0"},
    "corepack": {"version": "0.25.2"},
    "@vue/cli": {},
    "lonely": {"version": null},
    "nothing": {},
    "-evil": {"version": "1.0.0"},
    "Zod": {"version": "3.0.0"}
  }
})";
    // The listing is valid but the fake exits with 1, as npm ls does when it finds dependency
    // problems. The packages must be listed nevertheless.
    const QString npm = tool("npm", "case \"$1\" in\nroot) echo '" + root.toUtf8() + "' ;;\nls) "
                                        + catOf("ls.json", listing) + "exit 1 ;;\nesac\n");
    setup.npmCandidates = QStringList{npm};

    const auto result = NpmProvider::load(setup);
    EXPECT_TRUE(result.warnings.isEmpty());
    EXPECT_EQ(result.statusText, "npm -g");
    // The order here is by character code, so "@" and the capital "Z" precede the small letters.
    // Merging sorts again without regard to case.
    EXPECT_EQ(names(result.packages), QStringList({"@vue/cli", "Zod", "lonely", "nothing", "typescript"}));
    EXPECT_EQ(recorded("npm.args"), "ls\n-g\n--depth=0\n--json\n");
    EXPECT_TRUE(recorded("npm.env").contains("PATH=" + bin + ":/opt/homebrew/bin:"));

    const CLIPackage *ts = find(result.packages, "typescript");
    EXPECT_EQ(ts->id(), "npm|npm -g|typescript");
    // package.json names b before a; the dependencies come back sorted.
    EXPECT_EQ(ts->dependencies, QStringList({"a", "b"}));
    EXPECT_EQ(ts->homepage, QUrl("https://www.typescriptlang.org/"));
    EXPECT_EQ(ts->uninstallArguments, QStringList({"uninstall", "-g", "typescript"}));
    EXPECT_GE(ts->bytes, 5000);
    EXPECT_TRUE(ts->installedAt);
    const CLIPackage *vue = find(result.packages, "@vue/cli");
    EXPECT_EQ(vue->version, "5.0.8");
    EXPECT_EQ(vue->summary, "命令行界面 🚀");
    // The homepage is an object instead of text. Only that field is dropped; version and
    // description from the same file are kept.
    EXPECT_FALSE(vue->homepage);
    EXPECT_EQ(vue->installPath, root + "/@vue/cli");
    const CLIPackage *lonely = find(result.packages, "lonely");
    EXPECT_EQ(lonely->version, dash);
    EXPECT_TRUE(lonely->installedAt); // the date of an unparsable package.json still counts
    EXPECT_FALSE(find(result.packages, "nothing")->installedAt);
    // The package is listed because npm reported it, even though nothing exists on disk that could
    // be measured.
    EXPECT_EQ(find(result.packages, "Zod")->bytes, 0);
}

TEST_F(FakeTools, NpmFailuresGiveOneWarning)
{
    const QString root = path("g");
    const double answers = CLITimeLimits{}.npmList;
    // A version that is a number makes the whole listing unreadable, whereas a null version, seen
    // in the test above, only leads to the dash. An object without "dependencies" means no
    // packages and gives no warning, and neither does a listing that holds just skipped names.
    const struct
    {
        const char *label;
        QByteArray body;
        bool warns;
        double limit; // short only where the fake never answers
    } cases[] = {
        {"root fails", "case \"$1\" in\nroot) exit 1 ;;\nesac\n", true, answers},
        {"broken json",
         "case \"$1\" in\nroot) echo '" + root.toUtf8() + "' ;;\nls) printf '{\"dependencies\": {' ;;\nesac\n", true,
         answers},
        {"empty output", "case \"$1\" in\nroot) echo '" + root.toUtf8() + "' ;;\nls) exit 0 ;;\nesac\n", true, answers},
        {"version not text",
         "case \"$1\" in\nroot) echo '" + root.toUtf8()
             + "' ;;\nls) echo '{\"dependencies\":{\"a\":{\"version\":1}}}' ;;\nesac\n",
         true, answers},
        {"hangs", "case \"$1\" in\nroot) echo '" + root.toUtf8() + "' ;;\nls) sleep 30 ;;\nesac\n", true, 0.5},
        {"no packages", "case \"$1\" in\nroot) echo '" + root.toUtf8() + "' ;;\nls) echo '{}' ;;\nesac\n", false,
         answers},
        {"only skipped",
         "case \"$1\" in\nroot) echo '" + root.toUtf8()
             + "' ;;\nls) echo '{\"dependencies\":{\"npm\":{},\"node\":{}}}' ;;\nesac\n",
         false, answers},
    };
    setup.limits.grace = 0.2;
    for (const auto &c : cases) {
        setup.limits.npmList = c.limit;
        setup.npmCandidates = QStringList{tool("npm", c.body)};
        const auto result = NpmProvider::load(setup);
        EXPECT_TRUE(result.packages.isEmpty()) << c.label;
        EXPECT_EQ(result.warnings, c.warns ? QStringList{unreadable("npm")} : QStringList()) << c.label;
        EXPECT_FALSE(result.statusText) << c.label;
    }
}

TEST_F(FakeTools, NpmIsFoundInTheNewestNodeVersionFolder)
{
    for (const char *version : {"v9.11.2", "v18.20.4", "v20.11.1"})
        tool("npm", "exit 0\n", home + "/.nvm/versions/node/" + version + "/bin");
    // Version parts are compared as numbers. As plain text "v9.11.2" would sort after "v20.11.1"
    // and be taken for the newest.
    EXPECT_EQ(NpmProvider::locateExecutable(setup), home + "/.nvm/versions/node/v20.11.1/bin/npm");
    QFile::remove(home + "/.nvm/versions/node/v20.11.1/bin/npm");
    EXPECT_FALSE(NpmProvider::locateExecutable(setup)); // older versions are not tried
    // The search path is consulted once the node folders give nothing, and a folder in it that
    // does not exist is stepped over.
    setup.searchPath = QStringList{path("nowhere"), bin};
    const QString onPath = tool("npm", "exit 0\n");
    EXPECT_EQ(NpmProvider::locateExecutable(setup), onPath);
    const QString fixed = tool("npm", "exit 0\n", path("fixed"));
    setup.npmCandidates = QStringList{fixed};
    // The npm on the search path is still there, so this shows that fixed candidates have
    // precedence over it.
    EXPECT_EQ(NpmProvider::locateExecutable(setup), fixed);
}

// --- pipx and cargo

TEST_F(FakeTools, PipxListsItsApplications)
{
    // Shaped like "pipx list --json" of pipx 1.x.
    const QByteArray listing = R"({"pipx_spec_version": "0.1", "venvs": {
  "black": {"metadata": {"main_package": {"package": "black", "package_version": "24.4.2", "package_summary": "The uncompromising formatter", "apps": ["black"]}, "python_version": "Python 3.11.2"}},
  "httpie": {"pipx_metadata": {"main_package": {"package_version": "3.2.2"}}},
  "lost": {"metadata": {}},
  "odd": "not an object",
  "ünïcode-tool": {"metadata": {"main_package": {"package_version": 7, "package_summary": "工具"}}},
  "../escape": {"metadata": {}}
}})";
    // The two environments lie in different pipx folders, .local/share/pipx and .local/pipx. The
    // folder that actually holds the package must be found for each.
    writeFile(home + "/.local/share/pipx/venvs/black/bin/black", QByteArray(3000, 'b'));
    writeFile(home + "/.local/pipx/venvs/httpie/bin/http", "h");
    const QString pipx = tool("pipx", catOf("pipx.json", listing) + "exit 1\n");
    setup.pipxCandidates = QStringList{path("none/pipx"), pipx};

    const auto result = PipxProvider::load(setup);
    EXPECT_TRUE(result.warnings.isEmpty());
    EXPECT_EQ(result.statusText, "pipx");
    QStringList listed = names(result.packages);
    listed.sort();
    // "odd" is listed although its value is not an object, since the key alone names the
    // application. "../escape" fails the name check and is dropped.
    EXPECT_EQ(listed, QStringList({"black", "httpie", "lost", "odd", "ünïcode-tool"}));
    EXPECT_TRUE(recorded("pipx.env").contains("PATH=" + bin + ":" + home + "/.local/bin:/opt/homebrew/bin"));
    const CLIPackage *black = find(result.packages, "black");
    EXPECT_EQ(black->version, "24.4.2");
    EXPECT_EQ(black->summary, "The uncompromising formatter");
    EXPECT_EQ(black->installPath, home + "/.local/share/pipx/venvs/black");
    EXPECT_GE(black->bytes, 3000);
    EXPECT_TRUE(black->installedAt);
    EXPECT_EQ(black->uninstallArguments, QStringList({"uninstall", "black"}));
    // This entry keeps its details under "pipx_metadata" instead of "metadata", and both keys are
    // understood.
    EXPECT_EQ(find(result.packages, "httpie")->version, "3.2.2");
    EXPECT_EQ(find(result.packages, "httpie")->installPath, home + "/.local/pipx/venvs/httpie");
    const CLIPackage *lost = find(result.packages, "lost");
    EXPECT_EQ(lost->version, dash);
    // Neither folder contains this environment, so the path falls back to the one under
    // .local/share, with size 0 and no date.
    EXPECT_EQ(lost->installPath, home + "/.local/share/pipx/venvs/lost");
    EXPECT_EQ(lost->bytes, 0);
    EXPECT_FALSE(lost->installedAt);
    EXPECT_EQ(find(result.packages, "odd")->version, dash);
    // A version of the wrong type gives the dash for this one application. npm is stricter and
    // refuses its whole listing in that case.
    EXPECT_EQ(find(result.packages, "ünïcode-tool")->version, dash);
    EXPECT_EQ(find(result.packages, "ünïcode-tool")->summary, "工具");

    // "{}" counts as unreadable here because "venvs" is missing, while npm takes an empty object
    // as an empty listing. An array as "venvs" is refused too.
    for (const QByteArray &bad :
         {QByteArray("{}"), QByteArray("[]"), QByteArray("{\"venvs\": []}"), QByteArray("{\"venvs\":")}) {
        setup.pipxCandidates = QStringList{tool("pipx", catOf("bad.json", bad))};
        const auto failed = PipxProvider::load(setup);
        EXPECT_TRUE(failed.packages.isEmpty());
        EXPECT_EQ(failed.warnings, QStringList{unreadable("pipx")}) << bad.toStdString();
    }
}

TEST(CargoProviderParts, InstallListGrammar)
{
    using I = CargoProvider::Installed;
    // An unindented line ending in a colon starts a crate; indented lines below it are its
    // binaries. The leading "v" and a source in brackets are removed, and a header without a
    // version gets the dash. A colon matters only without indentation, so "weird:" is a binary. A
    // header without a name takes its binaries with it, and "stray line" is ignored without ending
    // crate z, which still receives "zz".
    const struct
    {
        QString text;
        QList<I> expected;
    } cases[] = {
        {"ripgrep v14.1.0:\n    rg\nmytool v0.1.0 (/home/u/src/mytool):\n    mytool\n    helper\n",
         {I{"ripgrep", "14.1.0", {"rg"}}, I{"mytool", "0.1.0", {"mytool", "helper"}}}},
        {"vivid v2.0.0:\n\tvivid\n", {I{"vivid", "2.0.0", {"vivid"}}}},
        {"bare:\n  b\n", {I{"bare", dash, {"b"}}}},
        {"  orphan\nx v1:\n  weird:\n", {I{"x", "1", {"weird:"}}}},
        {":\n  dropped\ny v2:\n", {I{"y", "2", {}}}},
        {"not a header\nz v3:\n  /abs/bin/z\nstray line\n  zz\n", {I{"z", "3", {"zz"}}}},
        // cargo prints plain file names only: nothing that leaves the bin folder.
        {"w v1:\n  ../../.ssh\n  ..\n  .\n  a/b\n  bin/\n  w-cli\n  .hidden\n", {I{"w", "1", {"w-cli", ".hidden"}}}},
        {"", {}},
        {"\n\n   \n", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CargoProvider::parseInstallList(c.text), c.expected) << c.text.toStdString();
}

TEST_F(FakeTools, CargoListsCratesWithTheirBinaries)
{
    writeFile(home + "/.cargo/bin/rg", QByteArray(6000, 'r'));
    writeFile(path("elsewhere/tool"), QByteArray(100, 't'));
    writeFile(home + "/.ssh/id_ed25519", QByteArray(5000, 'k'));
    const QString cargo =
        tool("cargo", catOf("cargo.txt", "ripgrep v14.1.0:\n    rg\n    rg-missing\nlocal v0.1.0 (/src/local):\n    "
                                             + path("elsewhere/tool").toUtf8()
                                             + "\nnobin v1.0.0:\nescape v1.0.0:\n    ../../.ssh\n"));
    setup.cargoCandidates = QStringList{cargo};
    const auto result = CargoProvider::load(setup);
    EXPECT_EQ(result.statusText, "cargo");
    EXPECT_EQ(names(result.packages), QStringList({"ripgrep", "local", "nobin", "escape"}));
    EXPECT_EQ(recorded("cargo.args"), "install\n--list\n");
    const CLIPackage *rg = find(result.packages, "ripgrep");
    // The install path of a crate is its binary itself, not a folder. The listed but missing
    // "rg-missing" does not keep the crate from having a path, size and date.
    EXPECT_EQ(rg->installPath, home + "/.cargo/bin/rg");
    EXPECT_GE(rg->bytes, 6000);
    EXPECT_TRUE(rg->installedAt);
    // A name that is a path, not a file name in the bin folder, is no binary of the crate: not
    // its place, not in its size.
    for (const char *crate : {"nobin", "local", "escape"}) {
        SCOPED_TRACE(crate);
        const CLIPackage *package = find(result.packages, crate);
        EXPECT_FALSE(package->installPath);
        // Files of 100 and 5000 bytes do exist at the places that "local" and "escape" name, so a
        // size of 0 proves that they were not measured.
        EXPECT_EQ(package->bytes, 0);
        EXPECT_FALSE(package->installedAt);
    }

    // The text would parse well, but cargo's exit status counts: a failed run gives no packages,
    // unlike the JSON listings of the other tools.
    setup.cargoCandidates = QStringList{tool("cargo", "echo 'ripgrep v1:'\necho '  rg'\nexit 101\n")};
    const auto failed = CargoProvider::load(setup);
    EXPECT_TRUE(failed.packages.isEmpty());
    EXPECT_EQ(failed.warnings, QStringList{unreadable("Cargo")});
    setup.cargoCandidates = QStringList{tool("cargo", "exit 0\n")};
    // An empty listing from a successful run means that no crates are installed, so there is no
    // warning and no status text.
    EXPECT_EQ(CargoProvider::load(setup), CLIPackageService::ProviderResult{});
}

// --- service

TEST(CLIPackageServiceMerge, OrderDependentsWarningsAndStatus)
{
    using M = CLIPackageManager;
    // The place in the array tells which provider a result belongs to: Homebrew is 0, npm is 1 and
    // cargo is 3. A slot left at its default adds nothing.
    std::array<CLIPackageService::ProviderResult, 4> results;
    results[0].packages = {package(M::homebrewFormula, "openssl", "/opt/homebrew"),
                           package(M::homebrewFormula, "wget", "/opt/homebrew", {"openssl", "wget"}),
                           package(M::homebrewFormula, "curl", "/opt/homebrew", {"openssl"}),
                           package(M::homebrewCask, "zed", "/opt/homebrew", {"openssl"}),
                           package(M::homebrewFormula, "openssl", "/usr/local"),
                           package(M::homebrewFormula, "Aria", "/usr/local", {"openssl"})};
    results[0].warnings = {"b warning", "a warning"};
    results[0].statusText = "2 个 Homebrew 前缀";
    results[1].packages = {package(M::npm, "Zed", "npm -g", {"openssl"}), package(M::npm, "alpha", "npm -g")};
    results[1].warnings = {"a warning"};
    results[1].statusText = "npm -g";
    results[3].packages = {package(M::cargo, "ripgrep", "cargo")};

    const auto merged = CLIPackageService::merge(results);
    QStringList order;
    for (const CLIPackage &p : merged.packages)
        order.append(rawValue(p.manager) + ":" + p.name + "@" + p.sourceLabel);
    // Packages are sorted by the manager's raw value, then by name without regard to case, then by
    // source. That puts "alpha" before "Zed" and the openssl of /opt/homebrew before the one of
    // /usr/local.
    EXPECT_EQ(order, QStringList({"cargo:ripgrep@cargo", "homebrewCask:zed@/opt/homebrew",
                                  "homebrewFormula:Aria@/usr/local", "homebrewFormula:curl@/opt/homebrew",
                                  "homebrewFormula:openssl@/opt/homebrew", "homebrewFormula:openssl@/usr/local",
                                  "homebrewFormula:wget@/opt/homebrew", "npm:alpha@npm -g", "npm:Zed@npm -g"}));
    EXPECT_EQ(merged.packages[4].dependents, QStringList({"curl", "wget"})); // never itself, never the cask
    // Dependents are matched within one prefix. Aria is installed under /usr/local and so belongs
    // to the openssl there, not to the one in /opt/homebrew. The npm package that also lists
    // "openssl" appears in neither.
    EXPECT_EQ(merged.packages[5].dependents, QStringList{"Aria"});
    EXPECT_TRUE(merged.packages[6].dependents.isEmpty());
    EXPECT_TRUE(merged.packages[1].dependents.isEmpty());
    // Warnings from the providers are joined, sorted and freed of duplicates; "a warning" was
    // given twice.
    EXPECT_EQ(merged.warnings, QStringList({"a warning", "b warning"}));
    // With several managers the status line holds their sorted display names in place of the
    // providers' own texts. Cargo appears without having set a text, because it has packages.
    EXPECT_EQ(merged.statusText, "Cargo \u00B7 Homebrew \u00B7 npm");
}

TEST(CLIPackageServiceMerge, DependentsOfFortyThousandFormulaeComeFromOneIndex)
{
    // Each formula needs "base" and the one before it; a few list a dependency twice or
    // name themselves. The index holds one entry per listed dependency and member, so the
    // merge stays in proportion to the listings (comparing every pair of 40,000 formulae
    // would be 1.6 billion steps).
    using M = CLIPackageManager;
    constexpr int count = 40'000;
    std::array<CLIPackageService::ProviderResult, 4> results;
    QList<CLIPackage> &formulae = results[0].packages;
    formulae.append(package(M::homebrewFormula, "base", "/opt/homebrew"));
    qsizetype listed = 0;
    for (int i = 0; i < count; ++i) {
        // Names are padded to five digits so that sorting them as text gives the numeric order.
        // The checks by position further down rely on this.
        const QString name = QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0'));
        QStringList dependencies{"base"};
        if (i > 0)
            dependencies.append(QStringLiteral("f%1").arg(i - 1, 5, 10, QLatin1Char('0')));
        // The count is taken before duplicates and self-references are added, so it is the number
        // of entries the index should hold. The first formula lists 1 and the other 39,999 list 2
        // each, which makes 79,999.
        listed += dependencies.size();
        if (i % 1000 == 0)
            dependencies += {"base", name}; // neither adds an entry
        formulae.append(package(M::homebrewFormula, name, "/opt/homebrew", dependencies));
    }
    // Another prefix's formula of the same name is not a dependent of this "base".
    formulae.append(package(M::homebrewFormula, "other", "/usr/local", {"base"}));

    const CLIPackageService::DependentsIndex index(formulae);
    // The extra entry is for "other", bringing the total to 80,000. The additions made at every
    // thousandth formula must not show up here.
    EXPECT_EQ(index.entryCount(), listed + 1);

    const auto merged = CLIPackageService::merge(results);
    ASSERT_EQ(merged.packages.size(), count + 2);
    EXPECT_EQ(merged.packages[0].name, "base");
    EXPECT_EQ(merged.packages[0].dependents.size(), count);
    EXPECT_EQ(merged.packages[0].dependents.first(), "f00000");
    EXPECT_EQ(merged.packages[0].dependents.last(), "f39999");
    // "base" sorts first, so position 1 is f00000 and position n is the formula numbered n - 1.
    EXPECT_EQ(merged.packages[1].dependents, QStringList{"f00001"});
    // This is f01000, one of the formulae that name themselves. Only its successor may be listed
    // as needing it.
    EXPECT_EQ(merged.packages[1001].dependents, QStringList{"f01001"});
    // The last numbered formula has no successor, so nothing depends on it.
    EXPECT_TRUE(merged.packages[count].dependents.isEmpty());
    EXPECT_EQ(merged.packages[count + 1].name, "other");
}

TEST(CLIPackageServiceMerge, StatusLine)
{
    using M = CLIPackageManager;
    std::array<CLIPackageService::ProviderResult, 4> results;
    EXPECT_EQ(CLIPackageService::merge(results), CLIPackageService::ProviderResult{});
    results[0].statusText = "Homebrew 4.2 \u00B7 /opt/homebrew";
    // A status text alone is not enough: as long as no package is listed the line stays empty.
    EXPECT_FALSE(CLIPackageService::merge(results).statusText); // no packages, no line
    results[0].packages = {package(M::homebrewFormula, "jq", "/opt/homebrew")};
    EXPECT_EQ(CLIPackageService::merge(results).statusText, "Homebrew 4.2 \u00B7 /opt/homebrew");
    results[0].statusText = "4.2 \u00B7 /opt/homebrew";
    // A lone Homebrew text is kept in full when it carries the Homebrew name. Here the name is
    // missing, so the display name takes its place.
    EXPECT_EQ(CLIPackageService::merge(results).statusText, "Homebrew");
    results[0] = {};
    results[1].packages = {package(M::npm, "x", "npm -g")};
    results[1].statusText = "npm -g";
    // For npm the line shows the display name, not the "npm -g" text that the provider supplied.
    EXPECT_EQ(CLIPackageService::merge(results).statusText, "npm");
}

TEST_F(FakeTools, UninstallOutcomes)
{
    CLIPackage p = package(CLIPackageManager::npm, "@scope/tool", "npm -g");
    p.uninstallArguments = {"uninstall", "-g", "@scope/tool"};
    const double answers = CLITimeLimits{}.uninstall;
    // An empty expected value means success; otherwise the returned text is what the user is
    // shown. It follows the order of the failure summary: stderr, then stdout, then the status
    // sentence. A time-out has its own message, since it leaves open whether the package was
    // removed.
    const struct
    {
        const char *label;
        QByteArray body;
        std::optional<QString> expected;
        double limit; // short only where the fake never answers
    } cases[] = {
        {"success", "exit 0\n", std::nullopt, answers},
        {"stderr", "echo 'npm ERR! code EACCES' >&2\nexit 243\n", QString("npm ERR! code EACCES"), answers},
        {"stdout only", "echo 'not installed'\nexit 1\n", QString("not installed"), answers},
        {"silent", "exit 1\n", QString("包管理器以状态 1 退出，没有输出。"), answers},
        {"hangs", "sleep 30\n", QString("卸载超时，请稍后在终端确认状态。"), 0.5},
    };
    setup.limits.grace = 0.2;
    for (const auto &c : cases) {
        setup.limits.uninstall = c.limit;
        // The fake is rewritten under the same name for each case, so a record read below must
        // belong to the run just made.
        p.commandPath = tool("npm", c.body);
        EXPECT_EQ(CLIPackageService::uninstall(p, setup), c.expected) << c.label;
        // What a run that ended by itself was given (a stopped one may not have written it all).
        if (c.limit == answers) {
            EXPECT_EQ(recorded("npm.args"), "uninstall\n-g\n@scope/tool\n") << c.label;
            EXPECT_TRUE(recorded("npm.env").contains("npm_config_yes=true")) << c.label;
        }
    }

    p.commandPath = path("missing/npm");
    // A tool that cannot be started gives a fixed message, as there is neither output nor exit
    // status to report.
    EXPECT_EQ(CLIPackageService::uninstall(p, setup), QString("无法启动包管理器。"));

    // An unsafe name never reaches the tool.
    QFile::remove(path("npm.args"));
    p.commandPath = tool("npm", "exit 0\n");
    QFile::remove(path("npm.args"));
    // Only the name is changed, while the prepared arguments still hold the valid one. The refusal
    // must therefore come from checking the name before the command is run.
    p.name = "--global";
    EXPECT_EQ(CLIPackageService::uninstall(p, setup), QString("软件包名称不安全，已拒绝卸载。"));
    // The record was deleted after the last fake was written, so its absence proves that the tool
    // was not started at all.
    EXPECT_FALSE(QFileInfo::exists(path("npm.args")));
}

TEST_F(FakeTools, LoadAllRunsEveryProvider)
{
    const QString root = path("g");
    writeFile(root + "/left-pad/package.json", R"({"version":"1.3.0"})");
    setup.npmCandidates =
        QStringList{tool("npm", "case \"$1\" in\nroot) echo '" + root.toUtf8()
                                    + "' ;;\nls) echo '{\"dependencies\":{\"left-pad\":{}}}' ;;\nesac\n")};
    setup.cargoCandidates = QStringList{tool("cargo", "printf 'ripgrep v14.1.0:\\n    rg\\n'\n")};
    // "{}" has no "venvs", so pipx yields a warning and no packages. This shows that one failing
    // provider does not hold back the others.
    setup.pipxCandidates = QStringList{tool("pipx", "echo '{}'\n")};
    const auto result = CLIPackageService::loadAll(setup);
    // The order is that of the merge, with cargo before npm, and does not depend on which provider
    // finishes first.
    EXPECT_EQ(names(result.packages), QStringList({"ripgrep", "left-pad"}));
    EXPECT_EQ(result.warnings, QStringList{unreadable("pipx")});
    // pipx was run but listed nothing, so it is left out of the status line.
    EXPECT_EQ(result.statusText, "Cargo \u00B7 npm");
}
