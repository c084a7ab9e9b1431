// Reads the QML of the pages and checks the page contract: a page reaches nothing of the
// application shell, calls no model past its presenter and builds no model of its own. Its
// models arrive as typed inputs (from the navigator, or from the window that hosts it) and
// go to its presenter; what it asks of the application it asks by a signal.
//
// A model, for these checks, is an object of a type named ...Model or ...Controller
// (ScanController, HistoryModel, CLIPackageModel, …), the application's settings and the
// results state; a model call is a method call on a name that holds one:
//   - a page input of the navigator: scanController, cleanController, historyModel,
//     resultsState, settings, monitor, duplicateFiles, onboarding, keptModel, pageModel;
//   - a name that says so: model, fooModel, fooController;
//   - a property the file declares with a model type (`property TrashModel files`).
// Reading and writing a model's properties is binding, not calling, and passes.

#include "support/SourceLines.h"
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

const QString sourceRoot = QStringLiteral(CORVANE_SOURCE_DIR);

// Files that other work is moving onto the contract now; each rule skips the files listed
// for it. The list goes once that work has landed.
const struct
{
    const char *rule;
    const char *path; // a file, or a folder ending in "/"
} stillMoving[] = {
    // the Trash and duplicates pages: their presenters are being made typed
    {"call", "Corvane/Views/TrashView/TrashView.qml"},
    {"build", "Corvane/Views/TrashView/TrashView.qml"},
    {"call", "Corvane/Views/DuplicateFilesView/DuplicateFilesView.qml"},
    // the menu-bar panel and the skinned panel: their quick scan and VPN reset call models
    {"call", "Corvane/Views/MenuBarPanel/"},
    {"build", "Corvane/Views/MenuBarPanel/"},
    {"call", "Corvane/Views/SkinnedPanels/"},
};

bool stillMovingFor(const char *rule, const QString &relativePath)
{
    for (const auto &entry : stillMoving) {
        if (qstrcmp(entry.rule, rule) != 0)
            continue;
        const QString path = QString::fromLatin1(entry.path);
        if (path.endsWith(QLatin1Char('/')) ? relativePath.startsWith(path) : relativePath == path)
            return true;
    }
    return false;
}

// Whether a line names the application shell: its type, or anything called `shell`.
bool reachesShell(const QString &line)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\bAppShell\b|\bshell\b)"));
    return pattern.match(codeOf(line)).hasMatch();
}

const QString modelType = QStringLiteral(R"((?:\w+\.)?(?:[A-Z]\w*(?:Model|Controller)|AppSettings|ResultsPageState))");

// The properties a file declares with a model type.
QSet<QString> declaredModels(const QStringList &lines)
{
    static const QRegularExpression declaration(QStringLiteral(R"(\bproperty\s+%1\s+(\w+))").arg(modelType));
    QSet<QString> names;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = declaration.match(codeOf(line));
        if (match.hasMatch())
            names.insert(match.captured(1));
    }
    return names;
}

// Whether a line calls a method of a model (see the top of the file); `declared` are the
// file's own model properties.
bool callsModel(const QString &line, const QSet<QString> &declared)
{
    static const QRegularExpression call(QStringLiteral(R"(\b(\w+)\s*\.\s*[A-Za-z_]\w*\s*\()"));
    static const QSet<QString> inputs = {
        QStringLiteral("scanController"), QStringLiteral("cleanController"), QStringLiteral("historyModel"),
        QStringLiteral("resultsState"),   QStringLiteral("settings"),        QStringLiteral("monitor"),
        QStringLiteral("duplicateFiles"), QStringLiteral("onboarding"),      QStringLiteral("keptModel"),
        QStringLiteral("pageModel"),      QStringLiteral("model"),
    };
    static const QRegularExpression byName(QStringLiteral(R"(^[a-z]\w*(?:Model|Controller)$)"));
    const QString code = codeOf(line);
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (inputs.contains(name) || declared.contains(name) || byName.match(name).hasMatch())
            return true;
    }
    return false;
}

// Whether a line builds a model object (QML's own ListModel, for static content, passes).
bool buildsModel(const QString &line)
{
    static const QRegularExpression object(QStringLiteral(R"((?:^|[{:])\s*(%1)\s*\{)").arg(modelType));
    const QRegularExpressionMatch match = object.match(codeOf(line));
    return match.hasMatch() && match.captured(1) != QLatin1String("ListModel");
}

struct QmlFile
{
    QString path; // relative to the source root
    QStringList lines;
};

QList<QmlFile> pageFiles()
{
    QList<QmlFile> files;
    QDirIterator it(sourceRoot + QStringLiteral("/Corvane/Views"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            ADD_FAILURE() << "cannot read " << path.toStdString();
        files.append({path.mid(sourceRoot.size() + 1), QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))});
    }
    return files;
}

// "path:line: text" of every line of the pages (outside the rule's list) that `offends`.
template <typename Offends>
QStringList offenders(const char *rule, Offends offends)
{
    QStringList found;
    const QList<QmlFile> files = pageFiles();
    EXPECT_GT(files.size(), 100);
    for (const QmlFile &file : files) {
        if (stillMovingFor(rule, file.path))
            continue;
        const QSet<QString> declared = declaredModels(file.lines);
        for (qsizetype i = 0; i < file.lines.size(); ++i) {
            if (offends(file.lines[i], declared))
                found << file.path + QLatin1Char(':') + QString::number(i + 1) + QLatin1String(": ")
                             + file.lines[i].trimmed();
        }
    }
    return found;
}

} // namespace

TEST(PageContractQml, ShellDetectorFlagsEveryReach)
{
    const struct
    {
        const char *line;
        bool flagged;
    } cases[] = {
        {"    required property AppShell shell", true},
        {"    property var shell: null", true},
        {"        shell: page.shell", true},
        {"        onClicked: footer.shell.openSettingsFromPanel()", true},
        {"    readonly property var m: root.shell[name]", true},
        {"    enabled: section.shell !== null", true},
        {"    readonly property var s: AppShell", true},
        {"    // the shell's results state outlives the page", false},
        {"    objectName: \"shellFocusRing\"", false},
        {"    text: Texts.t(\"shell\")", false},
        {"    readonly property real shellWidth: 3", false},
        {"    onClicked: page.settingsRequested() // was shell.showSettings()", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reachesShell(QString::fromUtf8(c.line)), c.flagged) << c.line;
}

TEST(PageContractQml, ModelCallDetectorFlagsCallsPastThePresenter)
{
    const struct
    {
        const char *line;
        const char *declared; // the file's declaration the line is read with, if any
        bool flagged;
    } cases[] = {
        // page inputs, bare and through the page's id
        {"        onCancelScan: page.duplicateFiles.cancelScan()", "", true},
        {"    Component.onCompleted: scanController.startScan(settings.scanSettings())", "", true},
        {"        onClicked: section.settings.addDuplicateRoot(path)", "", true},
        {"        onClicked: row.monitor.resetVPNStatistics()", "", true},
        {"        onClicked: page.onboarding.reopen()", "", true},
        {"        onClicked: page.keptModel.refresh()", "", true},
        // by name
        {"        onClicked: step.sheet.model.advance()", "", true},
        {"        onSelectAll: page.trashModel.selectAll()", "", true},
        {"        onClicked: footer.sidebarModel.toggleScan(footer.settings)", "", true},
        {"        onClicked: presenter.model.scan()", "", true},
        {"        onToggled: id => page.trashModel . toggleSelection(id)", "", true},
        // a property the file declares with a model type, under any name
        {"        onClicked: page.files.toggle(id)", "    property DuplicateFilesModel files: null", true},
        {"        onClicked: card.guide.recheck()", "    required property OnboardingModel guide", true},
        {"        onClicked: page.prefs.reset()", "    readonly property AppSettings prefs: page.settings", true},
        // the presenter, the page's own items and helpers pass
        {"        onClicked: presenter.rescan()", "", false},
        {"        onClicked: page.presenter.toggleGroupSelection(rows.key(row))", "", false},
        {"        onClicked: step.sheet.finishWithoutScan()", "", false},
        {"    color: SkinKit.fade(Skin.palette.accent, 0.2)", "", false},
        {"    text: Texts.f(\"%lld 项\", count)", "", false},
        {"        onClicked: list.positionViewAtBeginning()", "", false},
        // reading and writing a model's properties is binding
        {"        visible: page.onboarding.showsPermissionCard", "", false},
        {"        onClicked: page.settings.panelStyle = modelData", "", false},
        {"        text: model.title", "", false},
        {"        width: modelData[0]", "", false},
        // comments and texts
        {"    // onClicked: page.trashModel.selectAll()", "", false},
        {"    text: Texts.t(\"model.advance()\")", "", false},
        // a declaration of another type leaves its name alone
        {"        onClicked: page.files.toggle(id)", "    property DuplicatePagePresenter files: null", false},
    };
    for (const auto &c : cases) {
        const QSet<QString> declared = declaredModels({QString::fromUtf8(c.declared)});
        EXPECT_EQ(callsModel(QString::fromUtf8(c.line), declared), c.flagged) << c.line << " / " << c.declared;
    }
}

TEST(PageContractQml, ModelBuildingDetectorFlagsModelObjects)
{
    const struct
    {
        const char *line;
        bool flagged;
    } cases[] = {
        {"    CLIPackageModel {", true},
        {"        TrashModel { }", true},
        {"    property Component make: Component { TrashModel {} }", true},
        {"    ScanController {", true},
        {"    AppSettings {", true},
        {"    Corvane.HistoryModel {", true},
        {"    ListModel {", false},
        {"    ResultsPresenter {", false},
        {"    HistoryEmptyState {", false},
        {"    required property CLIPackageModel pageModel", false},
        {"    // CLIPackageModel { } once lived here", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(buildsModel(QString::fromUtf8(c.line)), c.flagged) << c.line;
}

TEST(PageContractQml, PagesNeverReachTheShell)
{
    const QStringList found =
        offenders("shell", [](const QString &line, const QSet<QString> &) { return reachesShell(line); });
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(PageContractQml, PagesCallNoModelPastTheirPresenter)
{
    const QStringList found = offenders("call", callsModel);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(PageContractQml, PagesBuildNoModel)
{
    const QStringList found =
        offenders("build", [](const QString &line, const QSet<QString> &) { return buildsModel(line); });
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
