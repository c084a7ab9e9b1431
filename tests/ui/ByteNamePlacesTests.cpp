// A name that is not UTF-8 (byte E9: "caf\xe9") in each place where the interface lists,
// picks, opens, previews or excludes it: every one reaches the entry by its exact bytes.

#include "Models/AppSettings.h"
#include "Platform/Gui/FileImageProvider.h"
#include "Platform/NativePath.h"
#include "Platform/UserDefaults.h"
#include "ViewModels/DuplicatePageFolderBrowser.h"
#include "ViewModels/QuickLookFile.h"
#include "ViewModels/QuickLookPdfPage.h"
#include "ViewModels/SettingsEditor.h"
#include "ViewModels/TrashSheetLogic.h"
#include "support/ByteNames.h"
#include "support/FifoRelease.h"
#include "support/ResultPartsFixtures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary folder holding, by their bytes: the folder "caf\xe9" (with "inner" inside), a
// link "to-caf\xe9" to it, the files "caf\xe9.txt", "caf\xe9.png" (a 40 × 30 picture) and
// "caf\xe9.pdf" (one page), and the FIFO "caf\xe9.fifo".
class ByteNamePlaces : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString root = dir.path() + QStringLiteral("/names");
    QByteArray base = NativePath::encode(root);
    QString folder = NativePath::decode(base + "/caf\xe9");
    QString link = NativePath::decode(base + "/to-caf\xe9");
    QString text = NativePath::decode(base + "/caf\xe9.txt");
    QString image = NativePath::decode(base + "/caf\xe9.png");
    QString pdf = NativePath::decode(base + "/caf\xe9.pdf");
    QString fifo = NativePath::decode(base + "/caf\xe9.fifo");

    void SetUp() override
    {
        ASSERT_EQ(::mkdir(base.constData(), 0700), 0);
        ASSERT_EQ(::mkdir((base + "/caf\xe9").constData(), 0700), 0);
        ASSERT_EQ(::mkdir((base + "/caf\xe9/inner").constData(), 0700), 0);
        ASSERT_EQ(::symlink("caf\xe9", (base + "/to-caf\xe9").constData()), 0);
        ASSERT_EQ(::mkfifo((base + "/caf\xe9.fifo").constData(), 0600), 0);
        write(base + "/caf\xe9.txt", "notes\n");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer pngBuffer(&png);
        pngBuffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&pngBuffer, "PNG"));
        write(base + "/caf\xe9.png", png);
        QByteArray document;
        QBuffer pdfBuffer(&document);
        pdfBuffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&pdfBuffer);
            QPainter painter(&writer);
            painter.drawText(100, 100, QStringLiteral("one"));
        }
        write(base + "/caf\xe9.pdf", document);
    }

    void TearDown() override { ByteNames::removeTree(root); }

    static void write(const QByteArray &path, const QByteArray &content)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
    }

    static QByteArray bytes(const QString &path) { return NativePath::encode(path); }
};

} // namespace

// Qt's own listing leaves such names out; the picker lists them, enters them, follows a link
// to them and hands over their bytes, and shows them with \xNN.
TEST_F(ByteNamePlaces, TheFolderPickerListsEntersAndPicksThem)
{
    DuplicatePageFolderBrowser browser;
    browser.setFolder(root);
    ASSERT_EQ(bytes(browser.folder()), base);
    EXPECT_EQ(browser.entries(), (QStringList{Paths::lastComponent(folder), Paths::lastComponent(link)}));
    EXPECT_TRUE(browser.isFolder(Paths::lastComponent(folder)));
    EXPECT_TRUE(browser.isFolder(Paths::lastComponent(link)));
    browser.setIncludesFiles(true);
    QStringList listedFiles = browser.entries().mid(2);
    listedFiles.sort();
    EXPECT_EQ(listedFiles, (QStringList{Paths::lastComponent(fifo), Paths::lastComponent(pdf),
                                        Paths::lastComponent(image), Paths::lastComponent(text)}));
    EXPECT_FALSE(browser.isFolder(Paths::lastComponent(text)));

    browser.enter(Paths::lastComponent(folder));
    EXPECT_EQ(bytes(browser.folder()), base + "/caf\xe9");
    EXPECT_EQ(browser.entries(), QStringList{QStringLiteral("inner")});
    browser.goUp();
    EXPECT_EQ(bytes(browser.folder()), base);
    browser.toggle(browser.pathOf(Paths::lastComponent(folder)));
    browser.toggle(browser.pathOf(Paths::lastComponent(text)));
    ASSERT_EQ(browser.chosen().size(), 2);
    EXPECT_EQ(bytes(browser.chosen()[0]), base + "/caf\xe9");
    EXPECT_EQ(bytes(browser.chosen()[1]), base + "/caf\xe9.txt");
    EXPECT_EQ(SettingsKit::shownPath(browser.chosen()[0]), dir.path() + QStringLiteral("/names/caf\\xe9"));
}

// An exclusion of such a folder covers what lies inside it; one of such a file only the file.
TEST_F(ByteNamePlaces, AnExclusionOfSuchAFolderCoversItsContent)
{
    UserDefaults store;
    AppSettings settings(store);
    SettingsEditor editor;
    editor.setSettings(&settings);
    editor.addExclusions({folder, text, link});
    const QList<ScanExclusion> exclusions = settings.scanExclusions();
    ASSERT_EQ(exclusions.size(), 3);
    EXPECT_EQ(bytes(exclusions[0].path), base + "/caf\xe9");
    EXPECT_TRUE(exclusions[0].includesSubdirectories);
    EXPECT_FALSE(exclusions[1].includesSubdirectories);
    EXPECT_TRUE(exclusions[2].includesSubdirectories); // a link to a folder
    const ScanSettings scan = settings.scanSettings();
    EXPECT_TRUE(scan.isExcluded(NativePath::decode(base + "/caf\xe9/inner")));
    EXPECT_FALSE(scan.isExcluded(NativePath::decode(base + "/caf\xc3\xa9/inner")));

    // From a dialog's file URL, the path of its bytes.
    const QUrl url = QUrl::fromEncoded("file://" + base.toPercentEncoding("/") + "/caf%E9");
    EXPECT_EQ(SettingsKit::localPaths({url}), QStringList{folder});
}

// "用默认应用打开" hands the desktop the file's bytes: %E9, not the UTF-8 of its escape.
TEST_F(ByteNamePlaces, OpenWithTheDefaultApplicationNamesTheBytes)
{
    ResultPartsRecordingDesktop desktop;
    QuickLookFile::openWithDefaultApp(text);
    ASSERT_EQ(desktop.opened.size(), 1);
    const QByteArray encoded = desktop.opened.first().toEncoded();
    EXPECT_TRUE(encoded.endsWith("/names/caf%E9.txt")) << encoded.constData();
    EXPECT_FALSE(encoded.contains("%ED%B3%A9")) << encoded.constData();
    EXPECT_EQ(bytes(NativePath::localPath(desktop.opened.first())), base + "/caf\xe9.txt");
}

// The preview reads the picture by its bytes (Qt Quick's own loader cannot), at the size
// asked, and never a FIFO; its facts show the name with \xNN.
TEST_F(ByteNamePlaces, ThePreviewDrawsSuchAPicture)
{
    QuickLookFile file;
    file.setPath(QString::fromLatin1(NativePath::fileUrl(image).toEncoded()));
    EXPECT_EQ(bytes(file.path()), base + "/caf\xe9.png");
    EXPECT_EQ(file.kind(), QStringLiteral("image"));
    EXPECT_EQ(file.name(), QStringLiteral("caf\\xe9.png"));
    EXPECT_EQ(file.source().scheme(), QStringLiteral("image"));

    FileImageProvider provider;
    const QString id = file.source().path().mid(1);
    QSize size;
    EXPECT_EQ(provider.requestImage(id, &size, QSize()).size(), QSize(40, 30));
    EXPECT_EQ(size, QSize(40, 30));
    EXPECT_EQ(provider.requestImage(id, &size, QSize(20, 20)).size(), QSize(20, 15));
    QImage piped;
    EXPECT_TRUE(finishesWithoutAWriter(fifo, [&] { piped = FileImageProvider::read(fifo, QSize()); }));
    EXPECT_TRUE(piped.isNull());
    EXPECT_TRUE(FileImageProvider::read(pdf, QSize()).isNull());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("not*base64"), &size, QSize()).isNull());
}

#if defined(CORVANE_HAVE_QTPDF) && defined(CORVANE_PREVIEW_RENDER)
// The PDF helper opens the file by the bytes it was given.
TEST_F(ByteNamePlaces, ThePdfPreviewRendersSuchAFile)
{
    const auto rendered =
        QuickLookPdfPage::renderFirstPage(QStringLiteral(CORVANE_PREVIEW_RENDER), pdf, QSizeF(100, 100), 1.0, 60);
    EXPECT_TRUE(rendered.loaded);
    EXPECT_EQ(rendered.pageCount, 1);
    EXPECT_FALSE(rendered.page.isNull());
    // A FIFO of such a name is refused at once, not waited on (until the render's budget).
    QuickLookPdfPage::Rendered refused;
    EXPECT_TRUE(finishesWithoutAWriter(fifo, [&] {
        refused =
            QuickLookPdfPage::renderFirstPage(QStringLiteral(CORVANE_PREVIEW_RENDER), fifo, QSizeF(100, 100), 1.0, 60);
    }));
    EXPECT_FALSE(refused.loaded);
}
#endif

// The Trash sheet names such an entry with \xNN, by its own name or by its path's.
TEST(ByteNameShown, TheTrashSheetShowsTheByte)
{
    const QString path = NativePath::decode("/home/u/.local/share/Trash/files/caf\xe9.txt");
    EXPECT_EQ((TrashSheet::Entry{path, 1, false, {}}).shownName(), QStringLiteral("caf\\xe9.txt"));
    EXPECT_EQ((TrashSheet::Entry{path, 1, false, NativePath::decode("menu\xe9")}).shownName(),
              QStringLiteral("menu\\xe9"));
}
