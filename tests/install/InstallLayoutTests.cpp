// The staged install (DESTDIR) of this build: every file it places, with its mode, and no
// search path for libraries in the installed programs.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace {

using Layout = std::map<QString, unsigned>; // path as installed → permission bits

// Keys are full install paths without the stage in front, the same form stagedLayout() produces,
// so the two maps can be compared directly. The optional blocks follow the build's own switches: a
// build without a feature must not install its files either, since an extra file fails the test
// just as a missing one does.
Layout expectedLayout()
{
    const QString bin = QStringLiteral(CORVANE_INSTALL_BINDIR);
    const QString libexec = QStringLiteral(CORVANE_INSTALL_LIBEXECDIR);
    const QString data = QStringLiteral(CORVANE_INSTALL_DATADIR);
    const QString units = QStringLiteral(CORVANE_SYSTEMD_UNIT_DIR);
    const QString man = QStringLiteral(CORVANE_INSTALL_MANDIR);
    const QString id = QStringLiteral("com.quellmarch.corva");
    Layout layout = {
        {bin + "/Corvane", 0755},
        {libexec + "/Indrova", 0755},
        {libexec + "/Sablewick", 0755},
        {libexec + "/corvane-flatpak", 0755},
        {units + "/" + id + ".indrova.socket", 0644},
        {units + "/" + id + ".indrova.service", 0644},
        {units + "/" + id + ".sablewick.socket", 0644},
        {units + "/" + id + ".sablewick.service", 0644},
        {QStringLiteral(CORVANE_POLKIT_ACTION_DIR) + "/" + id + ".policy", 0644},
        {data + "/applications/" + id + ".desktop", 0644},
        {data + "/metainfo/" + id + ".metainfo.xml", 0644},
        {data + "/icons/hicolor/scalable/apps/" + id + ".svg", 0644},
        {data + "/doc/corvane/copyright", 0644},
        {data + "/doc/corvane/changelog.gz", 0644},
        {man + "/man1/Corvane.1.gz", 0644},
        {man + "/man1/corvane-flatpak.1.gz", 0644},
        {man + "/man8/Indrova.8.gz", 0644},
        {man + "/man8/Sablewick.8.gz", 0644},
    };
#if CORVANE_PREVIEW_RENDER
    layout.emplace(libexec + "/corvane-preview-render", 0755);
    layout.emplace(man + "/man1/corvane-preview-render.1.gz", 0644);
#endif
#if CORVANE_UI_FONTS
    for (const char *face : {"CorvaneSans-Regular", "CorvaneSans-Bold", "CorvaneSansMono-Regular",
                             "CorvaneSansMono-Bold", "CorvaneSerif-Regular", "CorvaneSerif-Bold"})
        layout.emplace(data + "/corvane/fonts/" + QLatin1String(face) + ".otf", 0644);
#endif
#if CORVANE_PNG_ICONS
    // Both %1 places take the same number, so 16 gives "/icons/hicolor/16x16/apps/" followed by
    // the id and ".png".
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        layout.emplace(data + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + id + ".png", 0644);
#endif
    return layout;
}

// Installs this build into `stage`; empty on success, else what went wrong.
QString stageInstall(const QString &stage)
{
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of each absolute destination, so a file lands below the stage
    // under its full install path. The rest of the environment is passed on unchanged.
    environment.insert(QStringLiteral("DESTDIR"), stage);
    install.setProcessEnvironment(environment);
    install.start(QStringLiteral(CORVANE_CMAKE), {QStringLiteral("--install"), QStringLiteral(CORVANE_BINARY_DIR)});
    if (!install.waitForFinished(300'000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return QString::fromLocal8Bit(install.readAllStandardError());
    return {};
}

// Records files only: a folder's mode, or an empty folder, goes unnoticed.
Layout stagedLayout(const QString &stage)
{
    Layout layout;
    // Hidden and System bring in dot files and special files such as FIFOs, which would otherwise
    // be installed without the test seeing them.
    QDirIterator it(stage, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info = {};
        // lstat describes a link itself rather than its target. The mask 07777 keeps the setuid,
        // setgid and sticky bits, so a program staged as 04755 does not pass for 0755. Cutting off
        // the stage's length leaves the leading slash: with stage "/tmp/s", "/tmp/s/usr/x" becomes
        // "/usr/x".
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
            layout.emplace(path.mid(stage.size()), info.st_mode & 07777);
    }
    return layout;
}

// The install runs once for the suite and its result is shared, so tests must only read the stage;
// a change made by one would show in the next.
class StagedInstall : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_stage = new QTemporaryDir;
        s_error = stageInstall(s_stage->path());
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the staged tree from disk.
        delete s_stage;
        s_stage = nullptr;
    }
    // Checked before each test, so a failed install fails every one of them here and no test body
    // runs on a partial tree.
    void SetUp() override { ASSERT_EQ(s_error, QString()) << "cmake --install failed"; }

    static inline QTemporaryDir *s_stage = nullptr;
    static inline QString s_error;
};

} // namespace

// Compares in both directions: the first loop finds missing files and wrong modes, the second
// finds extras. The checks are non-fatal, so one run lists all differences.
TEST_F(StagedInstall, PlacesExactlyTheseFilesWithTheseModes)
{
    const Layout staged = stagedLayout(s_stage->path());
    const Layout expected = expectedLayout();
    for (const auto &[path, mode] : expected) {
        const auto found = staged.find(path);
        if (found == staged.end()) {
            ADD_FAILURE() << "not installed: " << path.toStdString();
            continue;
        }
        EXPECT_EQ(found->second, mode) << path.toStdString();
    }
    for (const auto &[path, mode] : staged)
        EXPECT_TRUE(expected.count(path)) << "installed but not expected: " << path.toStdString();
}

TEST_F(StagedInstall, ProgramsCarryNoLibrarySearchPath)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        GTEST_SKIP() << "readelf (binutils) is not installed";
    // A newly installed program has to be added here as well as in expectedLayout(); this list is
    // not derived from it.
    QStringList programs{QStringLiteral(CORVANE_INSTALL_BINDIR "/Corvane"),
                         QStringLiteral(CORVANE_INSTALL_LIBEXECDIR "/Indrova"),
                         QStringLiteral(CORVANE_INSTALL_LIBEXECDIR "/Sablewick"),
                         QStringLiteral(CORVANE_INSTALL_LIBEXECDIR "/corvane-flatpak")};
#if CORVANE_PREVIEW_RENDER
    programs.append(QStringLiteral(CORVANE_INSTALL_LIBEXECDIR "/corvane-preview-render"));
#endif
    for (const QString &program : std::as_const(programs)) {
        QProcess dynamic;
        dynamic.start(readelf, {QStringLiteral("--dynamic"), s_stage->path() + program});
        ASSERT_TRUE(dynamic.waitForFinished(60'000)) << program.toStdString();
        const QByteArray section = dynamic.readAllStandardOutput();
        EXPECT_EQ(dynamic.exitCode(), 0) << program.toStdString();
        // A dynamically linked program names at least one needed library. Finding that entry shows
        // readelf really printed the dynamic section, so the two absence checks below cannot pass
        // on empty output.
        EXPECT_TRUE(section.contains("(NEEDED)")) << program.toStdString();
        EXPECT_FALSE(section.contains("(RUNPATH)")) << program.toStdString();
        // The older RPATH tag needs its own check, because "(RUNPATH)" does not contain the text
        // "(RPATH)".
        EXPECT_FALSE(section.contains("(RPATH)")) << program.toStdString();
    }
}
