/*
 * Prepares an updates model for each named state, with a small folder of fake app bundles that
 * only the live state looks at. The constructor writes the bundles and calls rebuild(), which
 * makes a model from an environment and an initial state and replaces the previous one. The other
 * states are plain values written out in rebuild(), so their counts and versions do not come from
 * the bundles on disk.
 */
#include "UpdatesPreview.h"

#include <QDir>
#include <QFile>

namespace {

// Writes a bundle with only an identifier and a version. The plist names no update feed, so a
// check of it has no address to ask.
void writeBundle(const QString &path, const QString &identifier, const QString &version, bool appStore)
{
    QDir().mkpath(path + QStringLiteral("/Contents"));          // text path: fixture
    QFile plist(path + QStringLiteral("/Contents/Info.plist")); // text path: fixture
    if (plist.open(QIODevice::WriteOnly))
        plist.write(QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                   "<key>CFBundleIdentifier</key><string>%1</string>"
                                   "<key>CFBundleShortVersionString</key><string>%2</string>"
                                   "</dict></plist>")
                        .arg(identifier, version)
                        .toUtf8());
    // The receipt file is what sets the App Store bundle apart from the others; its content is
    // only filler.
    if (appStore) {
        QDir().mkpath(path + QStringLiteral("/Contents/_MASReceipt"));         // text path: fixture
        QFile receipt(path + QStringLiteral("/Contents/_MASReceipt/receipt")); // text path: fixture
        if (receipt.open(QIODevice::WriteOnly))
            receipt.write("receipt");
    }
}

// Fills one row of the update list. The id is the path the app would have, such as
// /Applications/Quill.app for "Quill"; no such file is needed.
AppUpdate update(const char *name, const char *current, const char *latest, const char *download)
{
    AppUpdate out;
    out.name = QString::fromUtf8(name);
    out.id = QStringLiteral("/Applications/%1.app").arg(out.name);
    out.currentVersion = QString::fromLatin1(current);
    out.latestVersion = QString::fromLatin1(latest);
    // Null leaves the URL empty, which stands for an update without a download page.
    if (download)
        out.downloadURL = QUrl(QString::fromLatin1(download));
    return out;
}

} // namespace

// The bundles are written before rebuild(), so a model in the live state finds them from the
// start.
UpdatesPreview::UpdatesPreview(QObject *parent) : QObject(parent)
{
    const QString apps = applications();
    writeBundle(apps + QStringLiteral("/Nimbus Notes.app"), QStringLiteral("org.nimbus.notes"), QStringLiteral("4.2.1"),
                false);
    writeBundle(apps + QStringLiteral("/Pixel Forge.app"), QStringLiteral("io.pixelforge.app"), QStringLiteral("2.0"),
                false);
    writeBundle(apps + QStringLiteral("/Ledger.app"), QStringLiteral("com.ledger.books"), QStringLiteral("7.1"), true);
    rebuild();
}

UpdatesPreview::~UpdatesPreview() = default;

QString UpdatesPreview::applications() const
{
    return m_root.filePath(QStringLiteral("Applications"));
}

void UpdatesPreview::setState(const QString &state)
{
    // An unchanged state keeps the current model and sends no signal.
    if (state == m_state)
        return;
    m_state = state;
    rebuild();
}

void UpdatesPreview::rebuild()
{
    UpdatesModel::Environment environment;
    // Answers with an empty result, so the machine's own Flatpaks do not take part.
    environment.flatpak = [] { return FlatpakUpdates::Result{}; };
    // Only the live state walks (its fixture); the others show where the page looks.
    if (m_state == QStringLiteral("live"))
        environment.folders = {{applications()}};
    // "live", "initial" and unknown names match no branch below and keep the defaults.
    UpdatesModel::InitialState initial;
    // The counts are already set although the check is still running, so the page can show them
    // beside the progress note.
    if (m_state == QStringLiteral("checking")) {
        initial.isChecking = true;
        initial.checkedApps = 12;
        initial.appStoreCount = 2;
        initial.note = QStringLiteral("正在读取已安装应用…");
    } else if (m_state == QStringLiteral("found")) {
        // Three apps, one of them without a download page, followed by one Flatpak update.
        initial.updates = {update("Nimbus Notes", "4.2.1", "4.3.0", "https://nimbus.example/download"),
                           update("Pixel Forge", "2.0", "2.1 (214)", nullptr),
                           update("Quill", "1.9.3", "1.10", "https://quill.example/get"),
                           UpdateCheck::flatpakUpdate({QStringLiteral("org.example.Scribe"), QStringLiteral("Scribe"),
                                                       QStringLiteral("46.1"), QStringLiteral("46.2"), false})};
        initial.checkedApps = 12;
        initial.appStoreCount = 2;
        initial.unreadable = {QStringLiteral("Tempo")};
        // One remote of the user installation and one of the system installation, each with its
        // own error text.
        initial.flatpakUnreachable = {{Flatpak::Installation::user, QStringLiteral("nightly"),
                                       QStringLiteral("https://nightly.example/repo"), true, 15, true,
                                       QStringLiteral("Unable to load summary from remote nightly")},
                                      {Flatpak::Installation::system, QStringLiteral("mirror"),
                                       QStringLiteral("https://mirror.example/flatpak"), false, 15, false,
                                       QStringLiteral("no answer within 15 s")}};
        // Taken from the list, so the note always agrees with the number of rows, here four.
        initial.note = UpdateCheck::resultNote(initial.updates.size());
    } else if (m_state == QStringLiteral("none")) {
        initial.checkedApps = 5;
        initial.note = UpdateCheck::resultNote(0);
    }
    // The old model is deleted later, not at once, since a page may still be bound to it until
    // changed() is handled.
    if (m_model)
        m_model->deleteLater();
    m_model = new UpdatesModel(std::move(environment), std::move(initial), this);
    emit changed();
}
