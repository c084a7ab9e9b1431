#include "Platform/NativePath.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace {

// Text made of these UTF-16 code units, lone surrogates included.
QString units(std::initializer_list<char16_t> codes)
{
    QString out;
    for (const char16_t code : codes)
        out.append(QChar(code));
    return out;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

struct DecodeCase
{
    const char *what;
    QByteArray bytes;
    QString text;
};

} // namespace

// Each case decodes to the text given and encodes back to exactly its bytes.
TEST(NativePath, DecodesEachNameAndEncodesItsBytesBack)
{
    const QList<DecodeCase> cases = {
        {"empty", "", QString()},
        {"ASCII", "cache.log", QStringLiteral("cache.log")},
        {"two-byte UTF-8", "caf\xc3\xa9.log", QStringLiteral(u"café.log")},
        {"three-byte UTF-8", "\xe4\xb8\xad\xe6\x96\x87", QStringLiteral(u"中文")},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80", units({0xD83D, 0xDE00})},
        // The low half of this pair lies in the escape range: it is a character, not a byte.
        {"four-byte UTF-8 whose low half looks like an escape", "\xf0\x90\x82\x80", units({0xD800, 0xDC80})},
        {"highest code point", "\xf4\x8f\xbf\xbf", units({0xDBFF, 0xDFFF})},
        {"Latin-1 byte", "caf\xe9.log", units({'c', 'a', 'f', 0xDCE9, '.', 'l', 'o', 'g'})},
        {"bytes FF FE", "\xff\xfe", units({0xDCFF, 0xDCFE})},
        {"bytes F5 to F7", "\xf5\xf6\xf7", units({0xDCF5, 0xDCF6, 0xDCF7})},
        {"lone continuation byte", "a\x80z", units({'a', 0xDC80, 'z'})},
        {"overlong slash", "\xc0\xaf", units({0xDCC0, 0xDCAF})},
        {"overlong three-byte", "\xe0\x80\xaf", units({0xDCE0, 0xDC80, 0xDCAF})},
        {"overlong four-byte", "\xf0\x80\x80\xaf", units({0xDCF0, 0xDC80, 0xDC80, 0xDCAF})},
        {"truncated at the end", "x\xe4\xb8", units({'x', 0xDCE4, 0xDCB8})},
        {"truncated before ASCII", "\xe4\xb8.txt", units({0xDCE4, 0xDCB8, '.', 't', 'x', 't'})},
        {"truncated before a valid character", "\xe4\xc3\xa9", units({0xDCE4, 0xE9})},
        {"encoded high surrogate", "\xed\xa0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        // The surrogate U+DC80 written as UTF-8 is no UTF-8; read as such it would turn
        // into the escape of byte 80 and come back as one byte instead of three.
        {"encoded escape-range surrogate", "\xed\xb2\x80", units({0xDCED, 0xDCB2, 0xDC80})},
        {"past U+10FFFF", "\xf4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"valid after invalid", "\xff\xc3\xa9", units({0xDCFF, 0xE9})},
        // EF BB BF is the character U+FEFF wherever it stands in a name, never a byte-order
        // mark to drop.
        {"U+FEFF alone", "\xef\xbb\xbf", units({0xFEFF})},
        {"leading U+FEFF", "\xef\xbb\xbf keep.txt", units({0xFEFF, ' ', 'k', 'e', 'e', 'p', '.', 't', 'x', 't'})},
        {"leading U+FEFF twice", "\xef\xbb\xbf\xef\xbb\xbf", units({0xFEFF, 0xFEFF})},
        {"U+FEFF inside", "a\xef\xbb\xbf.log", units({'a', 0xFEFF, '.', 'l', 'o', 'g'})},
        {"U+FEFF after an undecodable byte", "\xe9\xef\xbb\xbf", units({0xDCE9, 0xFEFF})},
        {"U+FEFF after a truncated sequence", "\xe4\xb8\xef\xbb\xbfx", units({0xDCE4, 0xDCB8, 0xFEFF, 'x'})},
        {"U+FEFF cut short", "\xef\xbb", units({0xDCEF, 0xDCBB})},
    };
    for (const DecodeCase &c : cases) {
        const QString text = NativePath::decode(c.bytes);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(hex(NativePath::encode(text)), hex(c.bytes)) << c.what;
    }
}

// Every name of one or two bytes comes back byte for byte.
TEST(NativePath, EveryShortByteStringRoundTrips)
{
    for (int first = 1; first < 256; ++first) {
        const QByteArray one(1, char(first));
        ASSERT_EQ(NativePath::encode(NativePath::decode(one)), one) << first;
        for (int second = 1; second < 256; ++second) {
            QByteArray two = one;
            two.append(char(second));
            ASSERT_EQ(NativePath::encode(NativePath::decode(two)), two) << first << ' ' << second;
        }
    }
}

// U+FEFF's bytes before and after every byte, and after each undecodable one.
TEST(NativePath, ByteOrderMarkBytesRoundTripBesideEveryByte)
{
    const QByteArray mark = "\xef\xbb\xbf";
    for (int byte = 1; byte < 256; ++byte) {
        for (const QByteArray &name : {mark + char(byte), char(byte) + mark, char(byte) + mark + mark}) {
            const QString text = NativePath::decode(name);
            ASSERT_EQ(hex(NativePath::encode(text)), hex(name));
            ASSERT_TRUE(text.contains(QChar(0xFEFF))) << hex(name).toStdString();
        }
    }
}

// Text that came from no decode: lone surrogates outside the escape range are written as
// U+FFFD, never as one byte.
TEST(NativePath, EncodesSurrogatesNoDecodeMakesAsReplacementCharacter)
{
    const struct
    {
        const char *what;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"lone high surrogate", units({'a', 0xD800, 'b'}),
         "a\xef\xbf\xbd"
         "b"},
        {"escape of an ASCII value", units({0xDC41}), "\xef\xbf\xbd"},
        {"lone low surrogate above the escapes", units({0xDD00}), "\xef\xbf\xbd"},
        {"high surrogate before an escape", units({0xD800, 0xDCE9}), "\xf0\x90\x83\xa9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex(NativePath::encode(c.text)), hex(c.bytes)) << c.what;
}

TEST(NativePath, DisplayMarksEachEscapedByte)
{
    const struct
    {
        const char *what;
        QString text;
        QString shown;
        bool escapes;
    } cases[] = {
        {"ASCII", QStringLiteral("cache.log"), QStringLiteral("cache.log"), false},
        {"valid UTF-8", QStringLiteral(u"中文/café"), QStringLiteral(u"中文/café"), false},
        {"pair with an escape-range low half", units({0xD800, 0xDC80}), units({0xD800, 0xDC80}), false},
        {"one byte", NativePath::decode("/home/u/caf\xe9.log"), QStringLiteral("/home/u/caf\\xe9.log"), true},
        {"two bytes", NativePath::decode("\xff\xfe"), QStringLiteral("\\xff\\xfe"), true},
        {"a byte after a pair", NativePath::decode("\xf0\x9f\x98\x80\x80"), QStringLiteral(u"😀\\x80"), true},
        {"lone high surrogate", units({'a', 0xD800}), QStringLiteral(u"a\uFFFD"), false},
        {"U+FEFF after a byte", NativePath::decode("\xe9\xef\xbb\xbf"), QStringLiteral(u"\\xe9\uFEFF"), true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NativePath::display(c.text), c.shown) << c.what;
        EXPECT_EQ(NativePath::hasEscapes(c.text), c.escapes) << c.what;
    }
}

// A file URL carries the path's bytes: each byte that is not UTF-8 as itself ("%E9"), and
// comes back as the same path.
TEST(NativePath, FileUrlsCarryThePathsBytes)
{
    const struct
    {
        const char *what;
        QByteArray path;
        QByteArray encoded;
    } cases[] = {
        {"plain", "/tmp/a", "file:///tmp/a"},
        {"UTF-8, a space and a hash", "/tmp/a b/\xe6\x8a\xa5 #1.txt", "file:///tmp/a%20b/%E6%8A%A5%20%231.txt"},
        {"a byte that is not UTF-8", "/tmp/caf\xe9.txt", "file:///tmp/caf%E9.txt"},
        {"a percent sign beside such a byte", "/tmp/%E9\xe9", "file:///tmp/%25E9%E9"},
        {"a leading U+FEFF", "/tmp/\xef\xbb\xbf.txt", "file:///tmp/%EF%BB%BF.txt"},
    };
    for (const auto &c : cases) {
        const QString path = NativePath::decode(c.path);
        const QUrl url = NativePath::fileUrl(path);
        EXPECT_EQ(url.toEncoded(), c.encoded) << c.what;
        EXPECT_EQ(hex(NativePath::encode(NativePath::localPath(url))), hex(c.path)) << c.what;
        EXPECT_EQ(hex(NativePath::encode(NativePath::localPath(QUrl::fromEncoded(c.encoded)))), hex(c.path)) << c.what;
    }
    // Qt's own URL of such a name holds the UTF-8 of the escape, which names another file.
    EXPECT_TRUE(QUrl::fromLocalFile(NativePath::decode("/tmp/caf\xe9")).toEncoded().contains("%ED%B3%A9"));
    EXPECT_TRUE(NativePath::fileUrl(QString()).isEmpty());
    EXPECT_TRUE(NativePath::localPath(QUrl(QStringLiteral("https://example.org/a"))).isEmpty());
    EXPECT_TRUE(NativePath::localPath(QUrl(QStringLiteral("file://elsewhere/a"))).isEmpty());
}

namespace {

// One way a path could reach or leave the file system as Qt's text, past NativePath, and the
// places allowed to take it, each for a reason that keeps names of other people's files away.
struct PathRoute
{
    const char *what;
    QRegularExpression pattern;
    QStringList exempt; // path prefixes below the source folder
};

const QList<PathRoute> &pathRoutes()
{
    // Files the program itself names and writes in its own folders (history, journals,
    // caches), fixed system paths under /proc, and the test kit's and benchmarks' fixtures.
    static const QStringList ownFiles = {
        QStringLiteral("Corvane/Foundation/"),           // string tables, from the resources
        QStringLiteral("Corvane/App/PreviewCopies.cpp"), // /proc/PID
        QStringLiteral("Corvane/Services/CleanJournal.cpp"),
        QStringLiteral("Corvane/Services/OperationStore.cpp"),
        QStringLiteral("Corvane/Platform/Gui/PaintingStore.cpp"),
        QStringLiteral("testkit/"),
        QStringLiteral("bench/"),
    };
    static const QStringList qtFileClasses =
        ownFiles
        + QStringList{
            QStringLiteral("Corvane/Platform/FileIO.cpp"),              // Qt resources (":" paths)
            QStringLiteral("Corvane/App/Navigator.cpp"),                // page files in the resources
            QStringLiteral("Corvane/Skin/SkinSymbol.cpp"),              // icons in the resources
            QStringLiteral("Corvane/Skin/Fonts.cpp"),                   // the installed faces
            QStringLiteral("Corvane/Platform/Flatpak.cpp"),             // the helper beside the program
            QStringLiteral("Corvane/Services/PdfPreviewRender.cpp"),    // likewise
            QStringLiteral("Corvane/Services/PolkitAuthorization.cpp"), // /proc/PID/stat
            QStringLiteral("Corvane/Platform/Gui/StartupFile.cpp"),     // the program's own files
            QStringLiteral("Corvane/Platform/UserDefaults.cpp"),        // likewise
        };
    static const QList<PathRoute> routes = {
        {"Qt's name conversion",
         QRegularExpression(QStringLiteral(R"(QFile::(encode|decode)Name\b)")),
         {QStringLiteral("Corvane/Foundation/")}},
        {"file URLs", QRegularExpression(QStringLiteral(R"(QUrl::fromLocalFile\b|\btoLocalFile\s*\()")), {}},
        {"local 8-bit text", QRegularExpression(QStringLiteral(R"(\b(from|to)Local8Bit\b)")), {}},
        {"Qt's folder listings", QRegularExpression(QStringLiteral(R"(\bentry(Info)?List\s*\(|\bQDirIterator\b)")),
         ownFiles},
        {"Qt's file classes on a path",
         QRegularExpression(QStringLiteral(
             R"(\bQFileInfo\b|\bQDir\s*(\w+\s*)?[({]|\bQFile\s*(\w+\s*)?[({]\s*[^)}\s])"
             R"(|\bQFile::(exists|remove|rename|copy|link|symLinkTarget|permissions|setPermissions|resize)\b)"
             R"(|\b(QSaveFile|QLockFile|QFileSystemWatcher|QTemporaryFile|QTemporaryDir)\b)"
             R"(|\bQStorageInfo\s*(\w+\s*)?\(|\.setFileName\s*\(|\bQImage(Reader|Writer)\s*(\w+\s*)?\(\s*[^&)\s])")),
         qtFileClasses},
    };
    return routes;
}

// The routes a line of code takes. Uses of Qt's file classes that are text only and reach no
// file are taken out first, and so are comments.
QList<const PathRoute *> routesIn(const QString &line)
{
    static const QRegularExpression textOnly(QStringLiteral(
        R"(QDir::(cleanPath|separator|homePath|tempPath|currentPath)\s*\(\)?|QDir::current\(\)\.absoluteFilePath\()"
        R"(|QDir::(Filters?|Dirs|Files|NoDotAndDotDot|Hidden|System|NoSymLinks|Name|NoSort|AllEntries)\b)"
        R"(|QStorageInfo::root\(\)|QFileDevice::\w+)"
        R"(|QFileInfo\((?:[^()]|\([^()]*\))*\)\.(?:fileName|suffix|completeSuffix|baseName|completeBaseName|path)\(\))"));
    QList<const PathRoute *> taken;
    if (line.trimmed().startsWith(QLatin1String("#include")))
        return taken;
    QString code = line.section(QLatin1String("//"), 0, 0);
    code.remove(textOnly);
    for (const PathRoute &route : pathRoutes()) {
        if (code.contains(route.pattern))
            taken << &route;
    }
    return taken;
}

} // namespace

// Every path the program hands to the file system or takes from it converts through NativePath:
// Qt's own conversions turn the bytes of a name that is not UTF-8 into U+FFFD or into the UTF-8
// of its escape, which names another file or none. A route is allowed only in the places named
// in its table.
TEST(NativePath, EveryPathReachesTheFileSystemThroughNativePath)
{
    const QString root = QStringLiteral(CORVANE_SOURCE_DIR);
    const auto exempted = [](const PathRoute &route, const QString &relative) {
        return relative.startsWith(QLatin1String("Corvane/Platform/NativePath."))
               || std::any_of(route.exempt.begin(), route.exempt.end(),
                              [&](const QString &e) { return relative.startsWith(e); });
    };
    QStringList found;
    int files = 0;
    for (const QString &folder :
         {QStringLiteral("Corvane"), QStringLiteral("PreviewRender"), QStringLiteral("FlatpakHelper"),
          QStringLiteral("testkit"), QStringLiteral("bench")}) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                for (const PathRoute *route : routesIn(lines[i])) {
                    if (!exempted(*route, relative))
                        found << QStringLiteral("%1:%2: %3").arg(relative).arg(i + 1).arg(QLatin1String(route->what));
                }
            }
        }
    }
    EXPECT_GT(files, 100); // the tree was found
    EXPECT_TRUE(found.isEmpty()) << "take the path's bytes through NativePath (or FileIO, FileStat):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// The check sees each route the tree once took, and lets text-only uses by.
TEST(NativePath, TheSourceCheckTellsRoutesFromTextOnlyUses)
{
    const struct
    {
        QString line;
        const char *route; // nothing for none
    } cases[] = {
        {QStringLiteral("return QUrl::fromLocalFile(path);"), "file URLs"},
        {QStringLiteral("out << url.toLocalFile();"), "file URLs"},
        {QStringLiteral("document.load(QString::fromLocal8Bit(file));"), "local 8-bit text"},
        {QStringLiteral("entries.push_back(text.toLocal8Bit().toStdString());"), "local 8-bit text"},
        {QStringLiteral("m_entries = QDir(m_folder).entryList(filters, QDir::NoSort);"), "Qt's folder listings"},
        {QStringLiteral("exclusions << ScanExclusion{id, path, QFileInfo(path).isDir()};"),
         "Qt's file classes on a path"},
        {QStringLiteral("    const QFileInfo info(clean);"), "Qt's file classes on a path"},
        {QStringLiteral("    QFile file(entry.path);"), "Qt's file classes on a path"},
        {QStringLiteral("        if (QFile::exists(path))"), "Qt's file classes on a path"},
        {QStringLiteral("    QImageReader reader(path);"), "Qt's file classes on a path"},
        {QStringLiteral("    QDir().mkpath(folder);"), "Qt's file classes on a path"},
        {QStringLiteral("    QImageReader reader(&file);"), nullptr},
        {QStringLiteral("    QFile file;"), nullptr},
        {QStringLiteral("    const QString key = QFileInfo(line.mid(tab + 1)).fileName();"), nullptr},
        {QStringLiteral("        set.insert(QDir::cleanPath(path));"), nullptr},
        {QStringLiteral("    return Paths::standardize(QDir::homePath());"), nullptr},
        {QStringLiteral("// QUrl::fromLocalFile would name another file"), nullptr},
        {QStringLiteral("#include <QFileInfo>"), nullptr},
    };
    for (const auto &c : cases) {
        const QList<const PathRoute *> taken = routesIn(c.line);
        EXPECT_EQ(taken.isEmpty(), c.route == nullptr) << c.line.toStdString();
        if (c.route) {
            EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [&](const PathRoute *route) {
                return qstrcmp(route->what, c.route) == 0;
            })) << c.line.toStdString();
        }
    }
}
