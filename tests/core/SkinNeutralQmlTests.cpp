// Reads the QML of the pages and the application shell and checks that none of it asks for
// the skin by name: pages ask the skin's record (Skin.style) for roles, designs and tokens.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>

namespace {

// The macro has to expand to a string literal. Scan paths are root + "/" + folder, and the reports
// cut size() + 1 characters to drop the root and that slash.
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
    // Static, so the expressions are compiled once and not for each line of each file. In the
    // comparisons [!=]==? takes ==, ===, != and !==, but not a plain assignment. The \b before
    // [sS]kin keeps longer names such as appSkin out. The case pattern stands on its own because
    // the labels of a switch are on other lines than its head, and lines are checked singly.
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
    // Comments go first, so a line that only mentions skin === "eva" in a remark passes.
    const QString code = withoutComment(line);
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(code).hasMatch())
            return true;
    }
    return false;
}

// Whether one line of QML reaches past the roles to the skin's identity in another way: a
// skin's name compared with or handed to something, or the classic question.
bool asksForSkin(const QString &line)
{
    // The quotes belong to the pattern, so a name counts only as the whole string: "classic" is
    // found, "skinMiniature.classic" is not. The same list stands in the case pattern of
    // namesSkin, and a new skin has to be added to both.
    static const QString names =
        QStringLiteral("[\"'](classic|cyberpunk|eva|industrial|precision|steam|resonance)[\"']");
    // Built from names, which therefore has to be initialised first. The argument pattern wants a
    // bracket or comma before the name and a comma or bracket after it: in riskCaption(risk,
    // 'cyberpunk') it matches from the comma to the closing bracket. A skin passed on in a
    // variable, as in paletteOf(skin, false), is not a literal name and passes.
    static const QRegularExpression patterns[] = {
        // variant === "eva", "steam" !== design
        QRegularExpression(QStringLiteral("[!=]==?\\s*") + names),
        QRegularExpression(names + QStringLiteral("\\s*[!=]==?")),
        // scanStatus("eva", …), paletteOf("classic", dark), f(x, "steam")
        QRegularExpression(QStringLiteral("[(,]\\s*") + names + QStringLiteral("\\s*[,)]")),
        QRegularExpression(QStringLiteral("\\bisClassic\\b")),
    };
    const QString code = withoutComment(line);
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(code).hasMatch())
            return true;
    }
    return false;
}

// Whether one line of QML sets a text size or a colour by number: sizes come from the skin's
// text roles and display sizes (Skin.style.size, Skin.style.display), colours from its palette.
bool literalSizeOrColor(const QString &line)
{
    // The capture ends at ";" or "}", so it holds one binding's value. In "font.pixelSize:
    // page.titleSize; font.letterSpacing: 0.5" it is " page.titleSize", and the 0.5 is not taken
    // for a size.
    static const QRegularExpression sizeBinding(QStringLiteral("\\bpixelSize\\s*:([^;}]*)"));
    // A digit counts only at the start or after something other than a word character or dot, so
    // digits inside an identifier are ignored. In " Skin.style.size.running + 1" the 1 follows a
    // space and is flagged, although the rest is a role.
    static const QRegularExpression number(QStringLiteral("(^|[^\\w.])\\d+(\\.\\d+)?\\b"));
    static const QRegularExpression rgba(QStringLiteral("\\bQt\\s*\\.\\s*rgba\\s*\\("));
    const QString code = withoutComment(line);
    // A colour built by Qt.rgba is flagged whatever its arguments are, so the sizes need no look
    // after that.
    if (rgba.match(code).hasMatch())
        return true;
    // One line can hold several bindings, and each is looked at until one has a number.
    QRegularExpressionMatchIterator it = sizeBinding.globalMatch(code);
    while (it.hasNext()) {
        if (number.match(it.next().captured(1)).hasMatch())
            return true;
    }
    return false;
}

using LineCheck = bool (*)(const QString &);

// Every line of the QML under the folders that the check flags, as "path:line: text".
QStringList offendingLines(std::initializer_list<const char *> folders, LineCheck check, int *files)
{
    QStringList offenders;
    for (const char *folder : folders) {
        // A folder that does not exist gives no files and no offender. The callers' lower bound on
        // the file count is what notices a scan that found next to nothing.
        QDirIterator it(sourceRoot + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(sourceRoot.size() + 1);
            QFile file(path);
            // A file that cannot be opened is listed as an offender, so the caller's test fails
            // instead of passing over it. It is left out of the count.
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                offenders << relative + QLatin1String(": unreadable");
                continue;
            }
            // Adds to the caller's counter without resetting it, so callers start it at 0.
            ++*files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (check(lines[i]))
                    offenders << relative + QLatin1Char(':') + QString::number(i + 1) + QLatin1String(": ")
                                     + lines[i].trimmed();
            }
        }
    }
    return offenders;
}

} // namespace

// Tests the detector itself, since an empty list from the scans further down means something only
// if the patterns do match. The rows that must pass are the near misses: writing Skin.skin as a
// binding, comparing a design with an enum value, and a skin named only in a comment.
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
        {R"(    font.pixelSize: Skin.style.size.running // skin === "classic" once)", false},
        {R"(    // under skin === "eva" the rail shows)", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namesSkin(QString::fromUtf8(c.line)), c.flagged) << c.line;
}

// The last five rows must pass: a skin held in a variable, a translated text, a name that is only
// part of a string, an enum comparison, and a call that is left only in a comment.
TEST(SkinNeutralQml, DetectorFlagsOtherWaysToTheSkin)
{
    const struct
    {
        const char *line;
        bool flagged;
    } cases[] = {
        {R"(    sourceComponent: panelModel.variant === "eva" ? evaPanel : cyberpunkPanel)", true},
        {R"(    visible: "steam" !== design)", true},
        {R"(    text: PanelKit.scanStatus("eva", panel.scanning, done))", true},
        {R"(    color: SkinKit.paletteOf("classic", Skin.dark).accent)", true},
        {R"(    caption: SkinKit.riskCaption(risk, 'cyberpunk'))", true},
        {R"(    readonly property bool classic: Skin.style.isClassic)", true},
        {R"(    visible: !Skin.style.isClassic)", true},
        {R"(    readonly property SkinPalette pal: SkinKit.paletteOf(skin, false))", false},
        {R"(    text: Texts.t("经典"))", false},
        {R"(    objectName: "skinMiniature.classic")", false},
        {R"(    visible: Skin.style.controlDesign === SkinStyle.DesktopDesign)", false},
        {R"(    color: Skin.palette.desktopAccent // was paletteOf("classic", dark))", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(asksForSkin(QString::fromUtf8(c.line)), c.flagged) << c.line;
}

TEST(SkinNeutralQml, DetectorFlagsLiteralSizesAndColours)
{
    const struct
    {
        const char *line;
        bool flagged;
    } cases[] = {
        {"    font.pixelSize: 12", true},
        {"    property real pixelSize: 8.5", true},
        {"    font.pixelSize: compact ? 11 : 12", true},
        {"    font.pixelSize: Skin.style.size.running + 1", true},
        {"    Text { text: \"//\"; font.pixelSize: 7; color: a }", true},
        {"    color: Qt.rgba(0, 0, 0, 0.3)", true},
        {"    shadows: [{ color: Qt.rgba(0, 0, 0, 0.33), radius: 12 }]", true},
        {"    font.pixelSize: Skin.style.size.running", false},
        {"    font.pixelSize: compact ? Skin.style.size.secondary : Skin.style.size.running", false},
        {"    font.pixelSize: Skin.style.display.figure", false},
        {"    font.pixelSize: Math.round(pill.pixelSize)", false},
        {"    font.pixelSize: page.titleSize; font.letterSpacing: 0.5", false},
        {"    color: SkinKit.fade(Skin.palette.fixed.black, 0.3)", false},
        {"    size: 14", false},
        {"    // font.pixelSize: 12 before the roles", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(literalSizeOrColor(QString::fromUtf8(c.line)), c.flagged) << c.line;
}

TEST(SkinNeutralQml, PagesAndShellNeverNameTheSkin)
{
    int files = 0;
    const QStringList offenders = offendingLines({"Corvane/Views", "Corvane/App"}, namesSkin, &files);
    // Guards against an empty success: with a wrong root or moved folders there would be no
    // offenders either.
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

TEST(SkinNeutralQml, PagesAndShellAskForRolesOnly)
{
    int files = 0;
    // Overlaps with the scan by namesSkin, as skin === "eva" fails both, but neither replaces the
    // other. Only namesSkin sees a bare read of Skin.skin, and only asksForSkin sees variant ===
    // "eva" or a name passed as an argument.
    const QStringList offenders = offendingLines({"Corvane/Views", "Corvane/App"}, asksForSkin, &files);
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

TEST(SkinNeutralQml, PagesAndShellTakeSizesAndColoursFromTheSkin)
{
    int files = 0;
    // A number added to a role fails here too, so an offset has to become part of a role or
    // display size.
    const QStringList offenders = offendingLines({"Corvane/Views", "Corvane/App"}, literalSizeOrColor, &files);
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

// Tooltips carry names and paths from outside: the stock attached tooltip renders them as
// markup, so every tooltip is the skin's plain-text one.
TEST(SkinNeutralQml, NoQmlUsesTheStockAttachedToolTip)
{
    static const QRegularExpression attached(
        QStringLiteral("\\bToolTip\\s*\\.\\s*(text|visible|show|delay|timeout)\\b"));
    // The character before ToolTip may be neither a word character nor a dot, which lets
    // "SkinToolTip {" through. In the attached pattern \b does the same, as there is no word
    // boundary between "n" and "T".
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
    // Needs no capture, because both expressions are static.
    const auto flagged = [](const QString &line) {
        const QString code = withoutComment(line);
        return attached.match(code).hasMatch() || stock.match(code).hasMatch();
    };
    for (const auto &c : cases)
        EXPECT_EQ(flagged(QString::fromUtf8(c.line)), c.flagged) << c.line;

    QStringList offenders;
    int files = 0;
    // Has its own loop instead of offendingLines because it covers more folders and leaves one
    // file out.
    for (const char *folder : {"Corvane/Views", "Corvane/App", "Corvane/Skin", "testkit", "gallery"}) {
        QDirIterator it(sourceRoot + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The skin's own tooltip file is exempt from the ban. It is recognised by the end of
            // its path and is not counted.
            if (path.endsWith(QLatin1String("/Skin/SkinToolTip.qml")))
                continue;
            QFile file(path);
            // An unreadable file ends this test at once, while offendingLines lists it and goes
            // on.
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
