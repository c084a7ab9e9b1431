#include "Platform/Gui/AppIconProvider.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
