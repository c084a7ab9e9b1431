#include "Platform/Gui/AppIconProvider.h"

#include "Platform/HomeFolder.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void writeIcon(const QString &path, const char *format, int side = 64)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

QByteArray infoPlist(const QString &iconFile)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.example.Notes</string>"
           "<key>CFBundleIconFile</key><string>"
           + iconFile.toUtf8() + "</string></dict></plist>\n";
}

// A drawing of one colour, for the scalable icons of a theme.
QByteArray svgIcon(const char *colour)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                      "<rect width=\"48\" height=\"48\" fill=\"")
           + colour + "\"/></svg>\n";
}

QByteArray entry(const QByteArray &iconLine)
{
    return "[Desktop Entry]\nType=Application\nName=Owner\nExec=owner %U\n" + iconLine + "\n";
}

} // namespace

// Icons come from a bundle's Resources or a desktop entry's Icon key, scaled to the asked
// size; a name that leaves Resources, a hidden entry or an unknown kind gives no image.
TEST(AppIconProvider, FindsIconsOnlyWhereTheApplicationNamesThem)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = root.path();

    writeIcon(base + "/Png.app/Contents/Resources/AppIcon.png", "PNG");
    writeText(base + "/Png.app/Contents/Info.plist", infoPlist("AppIcon.png"));

    writeIcon(base + "/secret.png", "PNG");
    writeText(base + "/Escape.app/Contents/Info.plist", infoPlist("../../secret.png"));
    writeText(base + "/NoIcon.app/Contents/Info.plist", infoPlist(""));

    writeIcon(base + "/icons/editor.png", "PNG");
    writeText(base + "/editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nIcon=" + (base + "/icons/editor.png").toUtf8() + "\n");
    writeText(base + "/hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\nIcon="
                                            + (base + "/icons/editor.png").toUtf8() + "\n");
    writeText(base + "/link.desktop",
              "[Desktop Entry]\nType=Link\nName=Site\nIcon=" + (base + "/icons/editor.png").toUtf8() + "\n");

    const struct
    {
        const char *path;
        bool found;
    } cases[] = {
        {"/Png.app", true},       {"/Escape.app", false},       {"/NoIcon.app", false},
        {"/Missing.app", false},  {"/editor.desktop", true},    {"/hidden.desktop", false},
        {"/link.desktop", false}, {"/icons/editor.png", false}, // not an application
    };
    for (const auto &c : cases) {
        const QImage image = AppIconProvider::icon(base + QString::fromLatin1(c.path), 18);
        EXPECT_EQ(!image.isNull(), c.found) << c.path;
        EXPECT_EQ(AppIconProvider::hasIcon(base + QString::fromLatin1(c.path)), c.found) << c.path;
        if (c.found) {
            EXPECT_EQ(image.size(), QSize(18, 18)) << c.path;
        }
    }
}

// A bundle's icon name without an extension is an icns file, the usual form; of its several
// sizes the smallest one not below the asked size is used.
TEST(AppIconProvider, ReadsIcnsIconsNamedWithoutExtension)
{
    if (!QImageWriter::supportedImageFormats().contains("icns"))
        GTEST_SKIP() << "no icns image plugin";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeIcon(root.filePath("Notes.app/Contents/Resources/AppIcon.icns"), "ICNS", 128);
    writeText(root.filePath("Notes.app/Contents/Info.plist"), infoPlist("AppIcon"));

    const QImage image = AppIconProvider::icon(root.filePath("Notes.app"), 32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.pixelColor(16, 16).red(), 200);
}

// A desktop entry's Icon is drawn as the desktop draws it: an absolute file, else a name of
// the icon theme looked up in the desktop's data folders (the user's, the system's, the
// Flatpak exports, which carry no theme index of their own), PNG or SVG, then the pixmaps
// folders. An entry whose icon is found nowhere has none, and says so before anything is drawn.
TEST(AppIconProvider, DesktopEntryIconsComeThroughTheIconTheme)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath("home");
    const QString userData = home + "/.local/share";
    const QString systemData = root.filePath("usr/share");
    const QString exports = home + "/.local/share/flatpak/exports/share";
    HomeFolder::ScopedOverride homeOverride(home);
    PlatformScopedEnvironment dataHome("XDG_DATA_HOME", userData);
    PlatformScopedEnvironment dataDirs("XDG_DATA_DIRS", systemData);

    writeText(systemData + "/icons/hicolor/index.theme", platformHicolorIndex());
    writeIcon(systemData + "/icons/hicolor/48x48/apps/org.example.Maps.png", "PNG", 48);
    writeText(systemData + "/icons/hicolor/scalable/apps/org.example.Drawn.svg", svgIcon("#2850c8"));
    writeIcon(userData + "/icons/hicolor/48x48/apps/org.example.Mine.png", "PNG", 48);
    writeText(exports + "/icons/hicolor/scalable/apps/org.example.Exported.svg", svgIcon("#28c850"));
    writeIcon(systemData + "/pixmaps/legacy.png", "PNG", 32);
    writeIcon(root.filePath("opt/owner/owner.png"), "PNG", 64);

    const QString apps = systemData + "/applications/";
    writeText(apps + "themed.desktop", entry("Icon=org.example.Maps"));
    writeText(apps + "extension.desktop", entry("Icon=org.example.Maps.png"));
    writeText(apps + "drawn.desktop", entry("Icon=org.example.Drawn"));
    writeText(apps + "mine.desktop", entry("Icon=org.example.Mine"));
    writeText(exports + "/applications/org.example.Exported.desktop", entry("Icon=org.example.Exported"));
    writeText(apps + "legacy.desktop", entry("Icon=legacy"));
    writeText(apps + "absolute.desktop", entry("Icon=" + root.filePath("opt/owner/owner.png").toUtf8()));
    writeText(apps + "missing.desktop", entry("Icon=org.example.Nowhere"));
    writeText(apps + "relative.desktop", entry("Icon=opt/owner/owner.png"));
    writeText(apps + "none.desktop", entry(""));

    AppIconProvider::prepareIconTheme();

    const QColor red(200, 40, 40);
    const struct
    {
        const char *entry;
        std::optional<QColor> colour; // of the icon's centre; nothing: no icon
    } cases[] = {
        {"themed", red},
        {"extension", red}, // "name.png" is read as the name
        {"drawn", QColor(0x28, 0x50, 0xc8)},
        {"mine", red},
        {"legacy", red},
        {"absolute", red},
        {"missing", std::nullopt},
        {"relative", std::nullopt},
        {"none", std::nullopt},
    };
    for (const auto &c : cases) {
        const QString path = apps + QString::fromLatin1(c.entry) + ".desktop";
        EXPECT_EQ(AppIconProvider::hasIcon(path), c.colour.has_value()) << c.entry;
        const QImage image = AppIconProvider::icon(path, 36);
        ASSERT_EQ(image.isNull(), !c.colour) << c.entry;
        if (!c.colour)
            continue;
        EXPECT_EQ(image.size(), QSize(36, 36)) << c.entry;
        EXPECT_EQ(image.pixelColor(18, 18).rgb(), c.colour->rgb()) << c.entry;
    }

    const QString exported = exports + "/applications/org.example.Exported.desktop";
    EXPECT_TRUE(AppIconProvider::hasIcon(exported));
    const QImage drawn = AppIconProvider::icon(exported, 64);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.size(), QSize(64, 64)); // drawn at the size asked
    EXPECT_EQ(drawn.pixelColor(32, 32).rgb(), QColor(0x28, 0xc8, 0x50).rgb());

    // The request QML makes, percent-encoded; nothing at all for an icon found nowhere.
    AppIconProvider provider;
    QSize size;
    const QImage requested =
        provider.requestImage(QString::fromUtf8(QUrl::toPercentEncoding(apps + "drawn.desktop")), &size, {18, 18});
    EXPECT_EQ(size, QSize(18, 18));
    EXPECT_FALSE(requested.isNull());
    EXPECT_TRUE(
        provider.requestImage(QString::fromUtf8(QUrl::toPercentEncoding(apps + "missing.desktop")), &size, {18, 18})
            .isNull());
}
