// Reads the includes of every C++ file and checks that dependencies point one way:
// Views → ViewModels → Services → Models → Platform → Foundation, with the GUI half of the
// platform and the skin beside the view models, and nothing of Qt GUI or QML in the core.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// The build has to define this macro as a string literal. The sources are read when the tests run,
// so the tree must still be at that place then.
const QString sourceRoot = QStringLiteral(CORVANE_SOURCE_DIR);

// The layer of a file or of an include, by its path below the source root.
QString layerOf(const QString &path)
{
    // The first match wins, so Platform/Gui must stay ahead of Platform: a path below
    // Corvane/Platform/Gui/ also begins with Corvane/Platform/.
    static const QStringList layers = {
        QStringLiteral("Corvane/Platform/Gui"),
        QStringLiteral("Corvane/Foundation"),
        QStringLiteral("Corvane/Platform"),
        QStringLiteral("Corvane/Models"),
        QStringLiteral("Corvane/Services"),
        QStringLiteral("Corvane/ViewModels"),
        QStringLiteral("Corvane/Skin"),
        QStringLiteral("Corvane/Views"),
        QStringLiteral("Corvane/App"),
        QStringLiteral("Common"),
        QStringLiteral("Indrova"),
        QStringLiteral("Sablewick"),
    };
    for (const QString &layer : layers) {
        // The added slash keeps a folder whose name merely begins like a layer from matching.
        // Cutting 8 characters removes "Corvane/", so Corvane/Models becomes Models, the form used
        // as key in the tables below.
        if (path.startsWith(layer + QLatin1Char('/')))
            return layer.startsWith(QLatin1String("Corvane/")) ? layer.mid(8) : layer;
    }
    return {};
}

// What each layer may include besides itself.
const QHash<QString, QSet<QString>> &allowed()
{
    // The sets are not followed further: Views may include Foundation because it is listed there,
    // not because Services may. A layer known to layerOf but absent here would get an empty set,
    // and each of its includes from another layer would be reported.
    static const QHash<QString, QSet<QString>> table = {
        {QStringLiteral("Common"), {}},
        {QStringLiteral("Indrova"), {QStringLiteral("Common")}},
        {QStringLiteral("Sablewick"), {QStringLiteral("Common")}},
        {QStringLiteral("Foundation"), {}},
        {QStringLiteral("Platform"), {QStringLiteral("Foundation"), QStringLiteral("Common")}},
        {QStringLiteral("Models"), {QStringLiteral("Foundation"), QStringLiteral("Platform")}},
        {QStringLiteral("Services"),
         {QStringLiteral("Foundation"), QStringLiteral("Platform"), QStringLiteral("Models"),
          QStringLiteral("Common")}},
        {QStringLiteral("Platform/Gui"), {QStringLiteral("Foundation"), QStringLiteral("Platform")}},
        {QStringLiteral("Skin"),
         {QStringLiteral("Foundation"), QStringLiteral("Platform"), QStringLiteral("Platform/Gui"),
          QStringLiteral("Models")}},
        {QStringLiteral("ViewModels"),
         {QStringLiteral("Foundation"), QStringLiteral("Platform"), QStringLiteral("Platform/Gui"),
          QStringLiteral("Models"), QStringLiteral("Services")}},
        {QStringLiteral("Views"),
         {QStringLiteral("Foundation"), QStringLiteral("Platform"), QStringLiteral("Platform/Gui"),
          QStringLiteral("Models"), QStringLiteral("Services"), QStringLiteral("ViewModels"), QStringLiteral("Skin")}},
        {QStringLiteral("App"),
         {QStringLiteral("Foundation"), QStringLiteral("Platform"), QStringLiteral("Platform/Gui"),
          QStringLiteral("Models"), QStringLiteral("Services"), QStringLiteral("ViewModels"), QStringLiteral("Skin"),
          QStringLiteral("Views")}},
    };
    return table;
}

bool isCore(const QString &layer)
{
    // Platform/Gui is a layer of its own and not in this set, so the GUI half of the platform may
    // use the modules below. An empty layer name is not core either.
    static const QSet<QString> core = {QStringLiteral("Foundation"), QStringLiteral("Platform"),
                                       QStringLiteral("Models"),     QStringLiteral("Services"),
                                       QStringLiteral("Common"),     QStringLiteral("Indrova"),
                                       QStringLiteral("Sablewick")};
    return core.contains(layer);
}

// Qt modules that the headless core must not use.
const QStringList &guiModules()
{
    // Serves twice: qtModuleOf searches these modules for bare header names, and CoreStaysHeadless
    // refuses them.
    static const QStringList modules = {
        QStringLiteral("QtGui"),        QStringLiteral("QtQml"),
        QStringLiteral("QtQuick"),      QStringLiteral("QtQuickControls2"),
        QStringLiteral("QtWidgets"),    QStringLiteral("QtSvg"),
        QStringLiteral("QtQuickTest"),  QStringLiteral("QtPdf"),
        QStringLiteral("QtMultimedia"),
    };
    return modules;
}

// The Qt module of a system include such as <QImage> or <QtGui/QImage>; empty when the
// header is not Qt's.
QString qtModuleOf(const QString &header)
{
    // With a module prefix the name answers for itself: QtQml/qqmlregistration.h gives QtQml
    // without a look at the disk.
    const qsizetype slash = header.indexOf(QLatin1Char('/'));
    if (slash > 0 && header.startsWith(QLatin1String("Qt")))
        return header.left(slash);
    if (!header.startsWith(QLatin1Char('Q')))
        return {};
    // Kept for the whole run and shared by the tests. Headers found in no module are stored too,
    // as an empty string, so a repeated name does not search the disk again.
    static QHash<QString, QString> cache;
    if (auto found = cache.constFind(header); found != cache.constEnd())
        return *found;
    QString module;
    const QString root = QStringLiteral(CORVANE_QT_HEADERS);
    for (const QString &candidate : guiModules() + QStringList{QStringLiteral("QtCore")}) {
        if (QFile::exists(root + QLatin1Char('/') + candidate + QLatin1Char('/') + header)) {
            module = candidate;
            break;
        }
    }
    cache.insert(header, module);
    return module;
}

// One include line as written. The file is relative to the source root, the line counts from 1,
// the target has lost its quotes or brackets, and system is true for the bracket form.
struct Include
{
    QString file;
    int line;
    QString target;
    bool system;
};

QList<Include> includesUnder(const QStringList &folders)
{
    // Group 1 is the opening mark and group 2 the name. The match is tied to the start of the
    // line, so an include behind // is ignored, but conditions are not evaluated: a line inside an
    // #if block counts whichever way the condition goes.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> found;
    for (const QString &folder : folders) {
        QDirIterator it(sourceRoot + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString relative = QDir(sourceRoot).relativeFilePath(path);
            int number = 0;
            while (!file.atEnd()) {
                ++number;
                const QString text = QString::fromUtf8(file.readLine());
                const auto match = pattern.match(text);
                if (match.hasMatch())
                    found.append({relative, number, match.captured(2), match.captured(1) == QLatin1String("<")});
            }
        }
    }
    return found;
}

} // namespace

TEST(Layering, IncludesPointDownward)
{
    const auto includes = includesUnder(
        {QStringLiteral("Corvane"), QStringLiteral("Common"), QStringLiteral("Indrova"), QStringLiteral("Sablewick")});
    // Without this, a wrong source folder would yield no includes, hence no violations, and the
    // test would pass without checking anything.
    ASSERT_FALSE(includes.isEmpty());
    QStringList wrong;
    for (const Include &include : includes) {
        if (include.system)
            continue;
        const QString from = layerOf(include.file);
        QString to = layerOf(include.target);
        // Common/X.h is recognised at the first try. Services/X.h is not, and as it contains a
        // slash it is tried again as Corvane/Services/X.h, which gives Services.
        if (to.isEmpty()) {
            // A bare name is a file of the same folder.
            if (!include.target.contains(QLatin1Char('/')))
                continue;
            // Paths relative to Corvane/ ("Services/X.h").
            to = layerOf(QStringLiteral("Corvane/") + include.target);
        }
        // An include that leads to no known layer is passed over, and a layer may always include
        // itself.
        if (from.isEmpty() || to.isEmpty() || from == to)
            continue;
        // For example, a Models file that includes Services/X.h is recorded, since Models lists
        // only Foundation and Platform. Violations are collected so that one run shows them all.
        if (!allowed().value(from).contains(to))
            wrong << QStringLiteral("%1:%2 %3 → %4").arg(include.file).arg(include.line).arg(from, include.target);
    }
    EXPECT_TRUE(wrong.isEmpty()) << "includes against the layer order:\n"
                                 << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST(Layering, CoreStaysHeadless)
{
    const auto includes = includesUnder(
        {QStringLiteral("Corvane"), QStringLiteral("Common"), QStringLiteral("Indrova"), QStringLiteral("Sablewick")});
    QStringList wrong;
    for (const Include &include : includes) {
        if (!include.system || !isCore(layerOf(include.file)))
            continue;
        const QString module = qtModuleOf(include.target);
        // QtCore and the empty result for a header that was not found are both absent from the
        // list, so neither is reported.
        if (guiModules().contains(module))
            wrong << QStringLiteral("%1:%2 <%3> (%4)").arg(include.file).arg(include.line).arg(include.target, module);
    }
    EXPECT_TRUE(wrong.isEmpty()) << "GUI or QML headers in the core:\n" << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST(Layering, ModuleLookupFindsGuiHeaders)
{
    // Guards the check itself: were the Qt header folder wrong, every lookup would miss.
    EXPECT_EQ(qtModuleOf(QStringLiteral("QImage")), QStringLiteral("QtGui"));
    EXPECT_EQ(qtModuleOf(QStringLiteral("QQmlEngine")), QStringLiteral("QtQml"));
    EXPECT_EQ(qtModuleOf(QStringLiteral("QtQml/qqmlregistration.h")), QStringLiteral("QtQml"));
    EXPECT_EQ(qtModuleOf(QStringLiteral("QString")), QStringLiteral("QtCore"));
    // Fails if Corvane/Platform is moved ahead of Corvane/Platform/Gui in layerOf.
    EXPECT_EQ(layerOf(QStringLiteral("Corvane/Platform/Gui/Appearance.h")), QStringLiteral("Platform/Gui"));
    EXPECT_EQ(layerOf(QStringLiteral("Corvane/Platform/Trash.h")), QStringLiteral("Platform"));
}

// The daemons link Common and nothing of the application: no Qt there at all.
TEST(Layering, DaemonSideIsPlainCpp)
{
    const auto includes =
        includesUnder({QStringLiteral("Common"), QStringLiteral("Indrova"), QStringLiteral("Sablewick")});
    ASSERT_FALSE(includes.isEmpty());
    QStringList wrong;
    for (const Include &include : includes) {
        // Stricter than the check of the core: a found module of any kind counts, so <QString>,
        // which resolves to QtCore, is a violation here.
        if (include.system && !qtModuleOf(include.target).isEmpty())
            wrong << QStringLiteral("%1:%2 <%3>").arg(include.file).arg(include.line).arg(include.target);
    }
    EXPECT_TRUE(wrong.isEmpty()) << "Qt headers on the daemon side:\n" << wrong.join(QLatin1Char('\n')).toStdString();
}
