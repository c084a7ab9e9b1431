#include "UninstallerPreview.h"

#include "CLIPackagesPreview.h"

#include "Foundation/Localization.h"
#include "Services/CLIPackageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Fills the file with `size` bytes of 'x', so it has a real size to measure. Missing parent
// folders are made first, since opening a file does not create them.
void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path()); // text path: fixture
    QFile file(path);                      // text path: fixture
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, 'x'));
}

// Makes the least that is needed here for a bundle: an Info.plist with identifier, name and
// version, and one file in Contents/MacOS named after the app. The name and identifier go into the
// XML unescaped, so they must not hold characters such as "&" or "<".
void writeBundle(const QString &path, const QString &identifier, const QString &name, const QString &version)
{
    // Making the MacOS folder also makes Contents, which has to exist before the plist can be
    // opened for writing.
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));    // text path: fixture
    QFile plist(path + QStringLiteral("/Contents/Info.plist")); // text path: fixture
    if (plist.open(QIODevice::WriteOnly))
        plist.write(QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                   "<key>CFBundleIdentifier</key><string>%1</string>"
                                   "<key>CFBundleName</key><string>%2</string>"
                                   "<key>CFBundleShortVersionString</key><string>%3</string>"
                                   "</dict></plist>")
                        .arg(identifier, name, version)
                        .toUtf8());
    writeFile(path + QStringLiteral("/Contents/MacOS/") + name, 96 * 1024);
}

} // namespace

// The files must exist before rebuild(), because the prepared states read the app inventory and
// the leftovers from disk while the models are being made.
UninstallerPreview::UninstallerPreview(QObject *parent) : QObject(parent)
{
    const QString apps = applications();
    writeBundle(apps + QStringLiteral("/Nimbus Notes.app"), QStringLiteral("org.nimbus.notes"),
                QStringLiteral("Nimbus Notes"), QStringLiteral("4.2.1"));
    writeBundle(apps + QStringLiteral("/Pixel Forge.app"), QStringLiteral("io.pixelforge.app"),
                QStringLiteral("Pixel Forge"), QStringLiteral("2.0"));
    // This bundle lies one folder deeper than the others, so a scan meets an app in a subfolder
    // too.
    writeBundle(apps + QStringLiteral("/Tools/Quill.app"), QStringLiteral("net.quill.editor"), QStringLiteral("Quill"),
                QStringLiteral("1.9.3"));
    // Belongs to the second scanned folder, the one in the home, so both folders of the
    // environment hold something.
    writeBundle(home() + QStringLiteral("/Applications/Tempo.app"), QStringLiteral("com.tempo.timer"),
                QStringLiteral("Tempo"), QStringLiteral("0.8"));
    const QString library = home() + QStringLiteral("/Library/");
    // Three leftovers carry the identifier of Nimbus Notes, in different Library folders. The
    // selected states tick two of them, which leaves one unticked to show both looks.
    writeFile(library + QStringLiteral("Caches/org.nimbus.notes/cache.db"), 2 * 1024 * 1024);
    writeFile(library + QStringLiteral("Application Support/org.nimbus.notes/notes.sqlite"), 512 * 1024);
    writeFile(library + QStringLiteral("Preferences/org.nimbus.notes.plist"), 4096);
    writeFile(library + QStringLiteral("Logs/io.pixelforge.app/render.log"), 64 * 1024);
    rebuild();
}

UninstallerPreview::~UninstallerPreview() = default;

QString UninstallerPreview::applications() const
{
    return m_root.filePath(QStringLiteral("Applications"));
}

QString UninstallerPreview::home() const
{
    return m_root.filePath(QStringLiteral("home"));
}

void UninstallerPreview::setState(const QString &state)
{
    // Setting the same state again keeps the present models, along with whatever a test has done
    // to them.
    if (state == m_state)
        return;
    m_state = state;
    rebuild();
}

void UninstallerPreview::setPackages(CLIPackageModel *packages)
{
    // Null is allowed and goes back to the fixture packages. A handed-in model that is destroyed
    // later also reads as null here, since the member is a QPointer.
    if (packages == m_packages)
        return;
    m_packages = packages;
    rebuild();
}

bool UninstallerPreview::exists(const QString &path) const
{
    // QFileInfo::exists follows links and is false for one whose target is gone; the second test
    // makes such a link count as present.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); // text path: fixture
}

// Gives 0 while the Trash folder has not been made yet, because listing a missing folder yields
// nothing.
int UninstallerPreview::trashCount() const
{
    return int(QDir(home() + QStringLiteral("/.local/share/Trash/files")) // text path: fixture
                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                   .size());
}

// Collects three things in turn: the environment the model works in, the initial state for the
// chosen name, and the package model. It then replaces the page models and announces the change
// once.
void UninstallerPreview::rebuild()
{
    using Phase = UninstallerModel::Phase;
    UninstallerModel::Environment environment;
    environment.folders = {{applications(), home() + QStringLiteral("/Applications")}};
    environment.home = home();
    environment.trashFolder = home() + QStringLiteral("/.local/share/Trash");
    environment.runningIdentifiers = [] { return QSet<QString>(); };
    environment.runningExecutables = [] { return QSet<QString>(); };
    environment.namesInUse = [](const QString &) { return QSet<QString>(); };
    environment.flatpak = Flatpak::Environment{}; // the machine's own Flatpaks stay out of pictures
    environment.appIsRunning = [](const InstalledApp &) { return std::optional<bool>(false); };
    // Reports a cancellation straight away, before returning, so no administrator prompt can
    // appear. The returned function is empty, as no run is left to stop.
    environment.privilegedMove = [](const InstalledApp &, const CleanRecord &, CleanJournal &,
                                    const std::function<void(Phase)> &,
                                    std::function<void(const UninstallerModel::MoveResult &)> done) {
        // Calling an empty std::function throws, hence the test.
        if (done)
            done(Unexpected{PlatformError::taskCancellation()});
        return std::function<void()>();
    };

    UninstallerModel::InitialState initial;
    // For "live" the initial state stays at its defaults. A name that matches none of the tests
    // below behaves like "list": scanned, with the fixture apps loaded.
    if (m_state != QStringLiteral("live")) {
        initial.hasScanned = m_state != QStringLiteral("scanning");
        initial.isScanning = m_state == QStringLiteral("scanning");
        if (initial.hasScanned && m_state != QStringLiteral("empty"))
            initial.apps = AppInventory::load(environment.folders, {});
    }
    // Works on the entry inside initial.apps by reference, so the size it sets appears both in the
    // list and in the returned copy. Returns nothing when the app is not in the inventory.
    const auto chosen = [&](const QString &bundleID) -> std::optional<InstalledApp> {
        for (InstalledApp &app : initial.apps) {
            if (app.bundleID == bundleID) {
                // 128 MiB plus 350 KiB, or 134,576,128 bytes: a fixed figure for the picture, far
                // larger than the fixture files.
                app.bytes = 128 * 1024 * 1024 + 350 * 1024;
                return app;
            }
        }
        return std::nullopt;
    };
    if (m_state == QStringLiteral("selected") || m_state == QStringLiteral("retry")
        || m_state == QStringLiteral("moving")) {
        initial.selected = chosen(QStringLiteral("org.nimbus.notes"));
        initial.leftovers = AppLeftovers::find(home(), QStringLiteral("org.nimbus.notes"));
        // Ticks at most the first two, and the size test covers a home with fewer leftovers.
        for (int i = 0; i < initial.leftovers.size() && i < 2; ++i)
            initial.leftovers[i].selected = true;
    }
    if (m_state == QStringLiteral("running")) {
        // Has to come before chosen(), which copies the entry: the selected app would otherwise
        // carry the old isRunning value.
        for (InstalledApp &app : initial.apps)
            app.isRunning = app.bundleID == QStringLiteral("io.pixelforge.app");
        initial.selected = chosen(QStringLiteral("io.pixelforge.app"));
        initial.leftovers = AppLeftovers::find(home(), QStringLiteral("io.pixelforge.app"));
    }
    // Adds to the selection made above for the same state, so the message about Nimbus Notes
    // agrees with the chosen app.
    if (m_state == QStringLiteral("retry")) {
        initial.requiresSystemTrashRetry = true;
        initial.lastMessage = QStringLiteral("未能卸载「Nimbus Notes」，已停止关联文件清理。")
                              + localizedText(QStringLiteral("访问权限不足。可授权辅助卸载，或在文件管理器中处理。"));
        initial.lastMessageIsError = true;
    }
    // Also builds on that selection, and marks the model as working at the step where permission
    // is asked for.
    if (m_state == QStringLiteral("moving")) {
        initial.requiresSystemTrashRetry = true;
        initial.isWorking = true;
        initial.phase = Phase::requestingPermission;
    }

    CLIPackageModel::Environment packages;
    // Loading again returns the same sample list the model starts with, so a refresh does not
    // change the picture.
    packages.load = [] {
        CLIPackageService::ProviderResult result;
        result.packages = CLIPackagesPreview::samplePackages();
        return result;
    };
    packages.uninstall = [](const CLIPackage &) { return std::optional<QString>(); };

    // deleteLater() lets the old models live until control returns to the event loop, as QML
    // bindings may still be using them until changed() has made them read the new ones.
    if (m_models)
        m_models->deleteLater();
    m_models =
        new UninstallerPageModels(new UninstallerModel(environment, initial),
                                  m_packages ? m_packages.data()
                                             : new CLIPackageModel(packages, CLIPackagesPreview::samplePackages()),
                                  this);
    // One signal serves state, models and packages, so it is sent only after all of them hold
    // their new values.
    emit changed();
}
