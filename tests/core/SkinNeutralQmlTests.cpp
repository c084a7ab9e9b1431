// Reads the QML of the pages and the application shell and checks that none of it asks for
// the skin by name: pages ask the skin's record (Skin.style) for roles, designs and tokens.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString sourceRoot = QStringLiteral(CORVANE_SOURCE_DIR);

// The line without a trailing comment (a "//" at the start or after a space).
QString withoutComment(const QString &line)
{
    static const QRegularExpression comment(QStringLiteral("(^|\\s)//.*$"));
    return QString(line).remove(comment);
}

// Whether one line of QML reads or compares the skin's name.
bool namesSkin(const QString &line)
{
    static const QRegularExpression patterns[] = {
        // skin === "eva", theme.skin !== "classic", skinName == "steam"
        QRegularExpression(QStringLiteral("\\b[sS]kin(Name)?\\s*[!=]==?\\s*[\"']")),
        // "eva" === skin
        QRegularExpression(QStringLiteral("[\"']\\s*[!=]==?\\s*[\\w.]*\\b[sS]kin(Name)?\\b")),
        // reading the attached name; a window writing `Skin.skin: …` is fine
        QRegularExpression(QStringLiteral("\\bSkin\\.skin\\b(?!\\s*:)")),
        QRegularExpression(QStringLiteral("\\bstyleName\\b|\\bstyle\\.name\\b")),
        QRegularExpression(QStringLiteral("\\bswitch\\s*\\([^)]*[sS]kin")),
        QRegularExpression(
            QStringLiteral("\\bcase\\s+[\"'](classic|cyberpunk|eva|industrial|precision|steam|resonance)[\"']")),
    };
    const QString code = withoutComment(line);
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(code).hasMatch())
            return true;
    }
    return false;
}

} // namespace

TEST(SkinNeutralQml, DetectorFlagsNamesAndPassesRoles)
{
    const struct
    {
        const char *line;
        bool flagged;
    } cases[] = {
        {R"(    visible: page.skin === "eva")", true},
        {R"(    readonly property bool classic: skin === "classic")", true},
        {R"(    color: theme.skin !== 'steam' ? a : b)", true},
        {R"(    visible: "resonance" === Skin.skin)", true},
        {R"(    readonly property string skin: Skin.skin)", true},
        {R"(    font.family: Fonts.family(DuplicatePageKit.titleFontDesign(Skin.skin)))", true},
        {R"(    readonly property string n: Skin.style.name)", true},
        {R"(    switch (header.skin) {)", true},
        {R"(    case "precision": return Fonts.sans)", true},
        {R"(    Skin.skin: settings.appSkin)", false},
        {R"(    font.family: Skin.style.fonts.page)", false},
        {R"(    visible: page.design === SkinStyle.NeonOverview)", false},
        {R"(    font.pixelSize: Skin.style.size.body // skin === "classic" once)", false},
        {R"(    // under skin === "eva" the rail shows)", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namesSkin(QString::fromUtf8(c.line)), c.flagged) << c.line;
}

TEST(SkinNeutralQml, PagesAndShellNeverNameTheSkin)
{
    QStringList offenders;
    int files = 0;
    for (const char *folder : {"Corvane/Views", "Corvane/App"}) {
        QDirIterator it(sourceRoot + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (namesSkin(lines[i]))
                    offenders << path.mid(sourceRoot.size() + 1) + QLatin1Char(':') + QString::number(i + 1)
                                     + QLatin1String(": ") + lines[i].trimmed();
            }
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

// Tooltips carry names and paths from outside: the stock attached tooltip renders them as
// markup, so every tooltip is the skin's plain-text one.
TEST(SkinNeutralQml, NoQmlUsesTheStockAttachedToolTip)
{
    static const QRegularExpression attached(QStringLiteral("\\bToolTip\\s*\\.\\s*(text|visible|show|delay|timeout)\\b"));
    static const QRegularExpression stock(QStringLiteral("(^|[^\\w.])ToolTip\\s*\\{"));
    const struct
    {
        const char *line;
        bool flagged;
    } cases[] = {
        {"    ToolTip.text: row.path", true},
        {"    ToolTip.visible: hover.hovered", true},
        {"    onEntered: ToolTip.show(row.path)", true},
        {"    ToolTip { text: row.path }", true},
        {"    SkinToolTip { text: row.path }", false},
        {"    // ToolTip.text: once", false},
    };
    const auto flagged = [](const QString &line) {
        const QString code = withoutComment(line);
        return attached.match(code).hasMatch() || stock.match(code).hasMatch();
    };
    for (const auto &c : cases)
        EXPECT_EQ(flagged(QString::fromUtf8(c.line)), c.flagged) << c.line;

    QStringList offenders;
    int files = 0;
    for (const char *folder : {"Corvane/Views", "Corvane/App", "Corvane/Skin", "testkit", "gallery"}) {
        QDirIterator it(sourceRoot + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/Skin/SkinToolTip.qml")))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (flagged(lines[i]))
                    offenders << path.mid(sourceRoot.size() + 1) + QLatin1Char(':') + QString::number(i + 1)
                                     + QLatin1String(": ") + lines[i].trimmed();
            }
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}
