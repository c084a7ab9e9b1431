// Every path the program hands to the system or takes from it converts through NativePath: Qt's
// own conversions turn the bytes of a name that is not UTF-8 into U+FFFD or into the UTF-8 of
// its escape, which names another file or none. This check reads the tree for the routes a
// path's text can take past it, statement by statement.

#include "support/SourceLines.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// What a value that names a place on disk is called in this tree.
const QString placeWord =
    QStringLiteral(R"((?:path|Path|PATH|url|Url|URL|folder|Folder|dir|Dir|home|Home|trash|Trash|root|Root|file|File))");
// The same, with the names of entries.
const QString entryWord = QStringLiteral(R"((?:path|Path|PATH|url|Url|URL|folder|Folder|dir|Dir|home|Home|trash|Trash)")
                          + QStringLiteral(R"(|root|Root|file|File|name|Name))");

QRegularExpression expression(const QString &pattern)
{
    return QRegularExpression(pattern);
}

// One statement of a source file: its code (comments left out, string literals emptied), the
// comments on its lines, and what the file around it declares.
struct Statement
{
    // Each piece added ends in a space, so code spread over several lines can be matched as one
    // text. The ";" or brace that ended the statement is left out.
    QString code;
    QString comments;
    // Counted from 1, and set by the first piece that holds code, so a comment above a statement
    // does not move it.
    int line = 0;
    QSet<QString> byteArrays; // names the file declares as QByteArray
    bool usesQProcess = false;
};

// The plain layer's own names (Common/): its namespaces, records and free functions. A path
// handed to them reaches the system or a daemon's wire.
const QRegularExpression &plainLayerCall()
{
    // The headers are read once, on the first call, and the finished expression then serves each
    // statement of the tree.
    static const QRegularExpression call = [] {
        QStringList names;
        // Group 1 is the name after `namespace`, `struct` or `class`, group 2 a function's name
        // after its return type: `std::string encode(` gives `encode`. The multiline option lets
        // `^` stand at each line's start, and since neither form allows an indent, the members
        // inside a record are passed over.
        static const QRegularExpression
            declared(QStringLiteral(R"(^(?:namespace|struct|class)\s+(\w+)|^(?:[A-Za-z_][\w:<>,]*[\s*&]+)+(\w+)\s*\()"),
                     QRegularExpression::MultilineOption);
        // Without the Subdirectories flag the iterator stays in Common/ itself.
        QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/Common"), {QStringLiteral("*.h")}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = declared.globalMatch(text); match.hasNext();) {
                const QRegularExpressionMatch m = match.next();
                const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
                // A name of one or two characters would turn up in too much unrelated code.
                // `operator` comes from declarations such as `bool operator()(` and is a keyword,
                // not a name of this layer.
                if (name.size() > 2 && name != QLatin1String("operator"))
                    names << QRegularExpression::escape(name);
            }
        }
        // Overloads, and a namespace opened in several headers, give the same name more than once.
        names.removeDuplicates();
        return expression(QStringLiteral(R"(\b(?:%1)\b)").arg(names.join(u'|')));
    }();
    return call;
}

// A call that hands a path to the kernel or the C library, or std::filesystem.
const QRegularExpression &systemCall()
{
    // The lookbehinds tell a C call from a member or a scoped name. `open(` and `::open(` match;
    // `file.open(`, `p->open(` and `QFile::remove(` do not, because a dot, a ">" or a scope stands
    // before the name. The two std::filesystem forms at the end need no parenthesis after them.
    static const QRegularExpression call = expression(
        QStringLiteral(R"((?:(?<![\w:.>])|(?<![\w:])::)(?:open|openat|openat2|creat|stat|lstat|fstatat|statx|access)")
        + QStringLiteral(R"(|faccessat|mkdir|mkdirat|rmdir|unlink|unlinkat|rename|renameat|renameat2|link|linkat)")
        + QStringLiteral(
            R"(|symlink|symlinkat|readlink|readlinkat|realpath|chdir|chmod|fchmodat|chown|lchown|fchownat)")
        + QStringLiteral(R"(|truncate|opendir|utimensat|fopen|remove|mkfifo|mknod|statvfs|execv|execve|execvp)")
        + QStringLiteral(R"(|posix_spawn|posix_spawnp|setxattr|getxattr|lsetxattr|lgetxattr|listxattr)\s*\()")
        + QStringLiteral(R"(|\bstd::filesystem\b|\bfs::\w+)"));
    return call;
}

// A path's text made into UTF-8 (`path.toStdString()`, `qPrintable(path)`); the receiver named.
bool convertsPlaceText(const Statement &s)
{
    // Group 1 holds the name right before `.toStdString(` or `.toUtf8(`, group 2 the last name
    // inside `qPrintable(…)`; one of them is empty in each match. In `entry.name.toStdString()`
    // the receiver is `name`, not `entry`, which is why entryWord is used here: the name of an
    // entry is as much a part of a path as its folder.
    static const QRegularExpression conversion = expression(
        QStringLiteral(R"(\b(\w*%1\w*)(?:\(\))?\s*(?:\.|->)\s*(?:toStdString|toUtf8)\s*\(|\bq(?:Utf8)?Printable\s*\()")
            .arg(entryWord)
        + QStringLiteral(R"(\s*[\w.>\-]*?(\w*%1\w*)\s*\))").arg(entryWord));
    for (auto it = conversion.globalMatch(s.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString receiver = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        // A QByteArray already holds bytes, so its toStdString() changes nothing. The loop goes on
        // past such a receiver, because another one in the same statement may still be a QString.
        if (!s.byteArrays.contains(receiver))
            return true;
    }
    return false;
}

// The arguments of each `formatText(format, {…})` in a statement, as written.
QStringList formattedArguments(const QString &code)
{
    // Walks the text after each `formatText(` by bracket depth: 1 inside the call, 2 inside its
    // braced list, more inside nested brackets. `formatText(reasonFormat, {others, keeper.url})`
    // gives `others` and `keeper.url`, while the comma in `{Paths::join(a, b)}` lies at depth 3
    // and splits nothing. The depth can be trusted to the extent that brackets inside string
    // literals are gone from the code beforehand.
    QStringList arguments;
    static const QRegularExpression call(QStringLiteral(R"(\bformatText\s*\()"));
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int depth = 1;
        // Where the argument being read begins; negative while the walk is outside the list.
        qsizetype listStart = -1;
        for (qsizetype i = m.capturedEnd(); i < code.size() && depth > 0; ++i) {
            const QChar c = code[i];
            // The list's own brace has to be told from other opening brackets, since it also sets
            // the start of the first argument.
            if (c == u'{' && depth == 1 && listStart < 0) {
                listStart = i + 1;
                ++depth;
            } else if (c == u'(' || c == u'{' || c == u'[') {
                ++depth;
            } else if (c == u')' || c == u'}' || c == u']') {
                --depth;
                // The depth has just been lowered, so 1 here means that the list itself was closed
                // and not a brace nested in an argument. The last argument has no comma after it
                // and is taken at this point.
                if (depth == 1 && listStart >= 0 && c == u'}') {
                    arguments << code.mid(listStart, i - listStart).trimmed();
                    listStart = -2; // the list is over
                }
            } else if (c == u',' && depth == 2 && listStart >= 0) {
                arguments << code.mid(listStart, i - listStart).trimmed();
                listStart = i + 1;
            }
        }
    }
    return arguments;
}

// One way a path could reach or leave the system as Qt's text, past NativePath.
struct PathRoute
{
    // Printed after file and line when a route is found, and compared as text with the planted
    // cases below, so a change of wording has to be made in both.
    const char *what;
    std::function<bool(const Statement &)> takes;
};

// A reason a statement may take such a route anyway, named on one of its lines by the comment
// "text path: <marker>", and the only places that may give it.
struct Allowance
{
    // Compared whole and with its case, so the comment in the source must spell it exactly like
    // this.
    const char *marker;
    const char *reason;
    QStringList places; // path prefixes below the source folder
};

const QList<Allowance> &allowances()
{
    // A place is compared as the start of the path below the source folder: a full file name
    // admits that file, and `testkit/`, with its slash, admits the whole folder. A file that moves
    // has to be changed here too, or its markers are reported.
    static const QList<Allowance> table = {
        {"own file",
         "a file the program names and keeps in its own folders (history, journals, settings, pictures)",
         {QStringLiteral("Corvane/Services/CleanJournal.cpp"), QStringLiteral("Corvane/Services/OperationStore.cpp"),
          QStringLiteral("Corvane/Platform/Gui/PaintingStore.cpp"), QStringLiteral("Corvane/Platform/UserDefaults.cpp"),
          QStringLiteral("Corvane/Platform/Gui/StartupFile.cpp")}},
        {"installed",
         "a file installed with the program (string tables, faces, helpers beside it)",
         {QStringLiteral("Corvane/Foundation/Localization.cpp"), QStringLiteral("Corvane/Skin/Fonts.cpp"),
          QStringLiteral("Corvane/Platform/Flatpak.cpp"), QStringLiteral("Corvane/Services/PdfPreviewRender.cpp")}},
        {"resource",
         "a file in the program's Qt resources (\":\" paths)",
         {QStringLiteral("Corvane/Platform/FileIO.cpp"), QStringLiteral("Corvane/App/Navigator.cpp"),
          QStringLiteral("Corvane/Skin/SkinSymbol.cpp")}},
        {"proc",
         "a fixed path under /proc",
         {QStringLiteral("Corvane/App/PreviewCopies.cpp"), QStringLiteral("Corvane/Services/PolkitAuthorization.cpp")}},
        {"fixture",
         "a sample that the test kit or a benchmark makes in a folder of its own, with names it chose",
         {QStringLiteral("testkit/"), QStringLiteral("bench/")}},
    };
    return table;
}

// Builds the table once. Where one expression can decide, the row goes through `pattern`; the rows
// with a lambda of their own need several conditions to hold together, or look at single
// arguments. The rows are independent, so one statement can take several routes.
const QList<PathRoute> &pathRoutes()
{
    // Uses of Qt's file classes that are text only and reach no file.
    static const QRegularExpression textOnly(QStringLiteral(
        R"(QDir::(cleanPath|separator|homePath|tempPath|currentPath)\s*\(\)?|QDir::current\(\)\.absoluteFilePath\()"
        R"(|QDir::(Filters?|Dirs|Files|NoDotAndDotDot|Hidden|System|NoSymLinks|Name|NoSort|AllEntries)\b)"
        R"(|QStorageInfo::root\(\)|QFileDevice::\w+)"
        R"(|QFileInfo\((?:[^()]|\([^()]*\))*\)\.(?:fileName|suffix|completeSuffix|baseName|completeBaseName|path)\(\))"));
    // Makes a test from one expression. With `withTextOnly` the harmless uses are cut out first
    // and what remains is searched: `QFileInfo(name).fileName()` disappears as a whole, while
    // `QFileInfo(path).isDir()` stays and counts.
    const auto pattern = [](const QString &regex, bool withTextOnly = false) {
        const QRegularExpression re = expression(regex);
        return [re, withTextOnly](const Statement &s) {
            if (!withTextOnly)
                return s.code.contains(re);
            // `remove` changes the string in place, and the other routes still need the
            // statement's code as it was, so this works on a copy.
            QString code = s.code;
            return code.remove(textOnly).contains(re);
        };
    };
    // Several rows tell a path from another argument by its shape. `QFile file;` has no argument
    // and passes, `QFile file(entry.path)` is caught; `QImageReader reader(&file)` is given a
    // device, which the "&" shows. The image classes need a placeWord in their first argument, so
    // `QImage image(size, …)` passes. A MIME lookup with MatchExtension goes by the name alone and
    // is let by.
    static const QList<PathRoute> routes = {
        {"Qt's name conversion", pattern(QStringLiteral(R"(QFile::(encode|decode)Name\b)"))},
        {"file URLs", pattern(QStringLiteral(R"(QUrl::fromLocalFile\b|\btoLocalFile\s*\()"))},
        {"local 8-bit text", pattern(QStringLiteral(R"(\b(from|to)Local8Bit\b)"))},
        {"Qt's folder listings", pattern(QStringLiteral(R"(\bentry(Info)?List\s*\(|\bQDirIterator\b)"))},
        {"Qt's file classes on a path",
         pattern(
             QStringLiteral(
                 R"(\bQFileInfo\b|\bQDir\s*(\w+\s*)?[({]|\bQFile\s*(\w+\s*)?[({]\s*[^)}\s])"
                 R"(|\bQFile::(exists|remove|rename|copy|link|symLinkTarget|permissions|setPermissions|resize)\b)"
                 R"(|\b(QSaveFile|QLockFile|QFileSystemWatcher|QTemporaryFile|QTemporaryDir)\b)"
                 R"(|\bQStorageInfo\s*(\w+\s*)?\(|\.setFileName\s*\(|\bQImage(Reader|Writer)\s*(\w+\s*)?\(\s*[^&)\s])"),
             true)},
        {"Qt's image and icon classes on a path",
         pattern(QStringLiteral(R"(\bQ(?:Image|Pixmap|Icon)\s*(?:\w+\s*)?[({]\s*[\w.>:\-]*%1\w*(?:\(\))?\s*[)},])"
                                R"(|\.load\s*\(\s*[\w.>:\-]*%1\w*(?:\(\))?\s*[),])")
                     .arg(placeWord))},
        {"Qt's MIME lookup of a file",
         pattern(QStringLiteral(R"(\bmimeType(?:ForFile|ForUrl)\s*\((?![^;]*\bMatchExtension\b))"))},
        {"a path's text handed to the system",
         [](const Statement &s) {
             // Neither half is a route by itself. `::open(NativePath::encode(path).constData(),
             // …)` is a system call without the conversion, and `path.toStdString().size() > 3` a
             // conversion that reaches no call. The two need to share a statement, but the
             // converted text need not be an argument of the call.
             return (s.code.contains(systemCall()) || s.code.contains(plainLayerCall())) && convertsPlaceText(s);
         }},
        {"the environment's text as bytes",
         pattern(QStringLiteral(R"(\bqEnvironmentVariable\s*\([^()]*\)\s*\.\s*(?:toStdString|toUtf8)\s*\()"))},
        {"a child process's argument made from a path",
         [](const Statement &s) {
             // `.start(` fits a timer as well as a process, so this expression counts just where
             // the statement or the code of its file mentions QProcess.
             static const QRegularExpression start(QStringLiteral(
                 R"(\bQProcess::(?:startDetached|execute)\s*\(|\.(?:start|startDetached|setArguments|setProgram)\s*\()"));
             // The word has to contain a placeWord, not equal it, so `root`, `m_path` and
             // `iconFile` all fit.
             static const QRegularExpression place = expression(QStringLiteral(R"(\b\w*%1\w*\b)").arg(placeWord));
             return (s.code.contains(QLatin1String("QProcess")) || s.usesQProcess) && s.code.contains(start)
                    && s.code.contains(place);
         }},
        {"a path in a shown text without NativePath::display",
         [](const Statement &s) {
             // Anchored at both ends, so the argument as a whole must be a place's name, perhaps
             // behind `*` or a member access, or inside calls of `Paths::`. `keeper.url` and
             // `Paths::lastComponent(path)` fit. `NativePath::display(keeper.url)` and
             // `shownName(path)` do not, because another function stands around the name.
             static const QRegularExpression bare(
                 QStringLiteral(R"(^(?:Paths::\w+\(\s*)*\*?[\w.>\-]*(?:path|Path|url|Url|URL|folder|Folder)\w*)"
                                R"((?:\(\))?(?:\s*\))*$)"));
             const QStringList arguments = formattedArguments(s.code);
             return std::any_of(arguments.begin(), arguments.end(),
                                [](const QString &argument) { return argument.contains(bare); });
         }},
    };
    return routes;
}

// The routes one statement takes.
QList<const PathRoute *> routesIn(const Statement &statement)
{
    // The pointers lead into the static list of pathRoutes(), so they stay valid after the return;
    // a list returned by value there would leave them dangling.
    QList<const PathRoute *> taken;
    for (const PathRoute &route : pathRoutes()) {
        if (route.takes(statement))
            taken << &route;
    }
    return taken;
}

// For a single planted line. It is cleaned with codeOf as a file's lines are, but it is not cut,
// and no file stands around it: no name is known as bytes, and QProcess counts just when the
// line's own code has it.
QList<const PathRoute *> routesIn(const QString &code)
{
    Statement statement;
    statement.code = codeOf(code);
    return routesIn(statement);
}

// A file cut into statements: at each ";" and at a brace that ends a line; preprocessor lines
// stand alone.
QList<Statement> statementsOf(const QStringList &lines)
{
    // Takes the word after the type, with or without "&": `const QByteArray &name` gives `name`. A
    // function that returns a QByteArray is noted by its name in the same way.
    static const QRegularExpression byteArray(QStringLiteral(R"(\bQByteArray\s*&?\s*(\w+)\b)"));
    static const QRegularExpression comment(QStringLiteral(R"(//\s*(.*)$)"));
    static const QRegularExpression literal(QStringLiteral(R"("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*')"));
    QSet<QString> byteArrays;
    bool usesQProcess = false;
    // A pass of its own before the cutting, so that a declaration far down in a file, such as a
    // member below the functions that use it, counts for the statements above it too.
    for (const QString &line : lines) {
        for (auto it = byteArray.globalMatch(codeOf(line)); it.hasNext();)
            byteArrays << it.next().captured(1);
        usesQProcess = usesQProcess || codeOf(line).contains(QLatin1String("QProcess"));
    }
    QList<Statement> statements;
    Statement current;
    // Closes the current statement and stamps the facts of the file on it. One without code is
    // dropped together with its comments, so a remark in front of a closing brace does not pass to
    // the statement after the brace.
    const auto finish = [&] {
        if (!current.code.trimmed().isEmpty()) {
            current.byteArrays = byteArrays;
            current.usesQProcess = usesQProcess;
            statements << current;
        }
        current = Statement();
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // Such a line is passed over whole: its code and comment are not read, and a statement
        // that is open around it goes on after it.
        if (line.trimmed().startsWith(u'#'))
            continue;
        const QString code = codeOf(line);
        QString emptied = line;
        // The literals are emptied first, or the "//" of an address inside a string would be taken
        // for the start of a comment.
        const QRegularExpressionMatch said = comment.match(emptied.replace(literal, QStringLiteral("\"\"")));
        // A comment belongs to the statement that holds the line's last code, or, on a line of
        // its own, to the statement that follows.
        bool endedHere = false;
        // True when code after the line's last cut runs on to the next line. In `a(); b(x, // text
        // path: proc` the first call has ended, yet the comment belongs to the second, which is
        // still open.
        bool openAtEnd = false;
        qsizetype from = 0;
        // Runs one step past the last character, so the rest of the line after the last cut is
        // taken as a piece too.
        for (qsizetype at = 0; at <= code.size(); ++at) {
            const bool end = at == code.size();
            const QChar c = end ? QChar() : code[at];
            // A brace cuts when nothing follows it on the line. Braces in the middle, as in
            // `{path};`, are initialisers and leave the statement whole. Each ";" cuts, even
            // inside a `for`: `for (int i = 0; i < n; ++i) {` becomes three statements.
            const bool cut = c == u';' || ((c == u'{' || c == u'}') && code.mid(at + 1).trimmed().isEmpty());
            if (!cut && !end)
                continue;
            const QString piece = code.mid(from, at - from);
            if (!piece.trimmed().isEmpty()) {
                if (current.code.isEmpty())
                    current.line = int(i + 1);
                current.code += piece + u' ';
                openAtEnd = end;
            }
            if (cut) {
                // finish() adds nothing for an empty piece, so the count shows whether a statement
                // really ended here. For a line with just `}` and a comment it did not, and the
                // comment goes to the statement that follows.
                const qsizetype before = statements.size();
                finish();
                endedHere = endedHere || statements.size() > before;
            }
            from = at + 1;
        }
        if (said.hasMatch()) {
            if (endedHere && !openAtEnd)
                statements.last().comments += said.captured(1) + u'\n';
            else
                current.comments += said.captured(1) + u'\n';
        }
    }
    // Code at the end of the file without a ";" or brace after it still becomes a statement.
    finish();
    return statements;
}

// Reads the first marker up to ".", ";", "(" or the end of its line: `text path: own file
// (history)` gives `own file`. Any other punctuation after the words, such as a comma, makes the
// match fail, and the statement then counts as having no marker.
QString markerIn(const QString &comments)
{
    static const QRegularExpression marker(QStringLiteral(R"(text path:\s*([\w ]+?)\s*(?:[.;(]|$))"),
                                           QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = marker.match(comments);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// A route is allowed only where its statement names a reason on its line, and only in the
// places that reason names; NativePath itself is where the conversion lives.
TEST(PathRoutes, EveryPathReachesTheSystemThroughNativePath)
{
    const QString root = QStringLiteral(CORVANE_SOURCE_DIR);
    QStringList found;
    int files = 0;
    for (const QString &folder :
         {QStringLiteral("Corvane"), QStringLiteral("PreviewRender"), QStringLiteral("FlatpakHelper"),
          QStringLiteral("testkit"), QStringLiteral("bench")}) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The 1 drops the slash after the root, which leaves the form that the places of an
            // allowance are written in.
            const QString relative = path.mid(root.size() + 1);
            if (relative.startsWith(QLatin1String("Corvane/Platform/NativePath.")))
                continue;
            QFile file(path);
            // Stops the whole test, since a file that was skipped would look like a file without
            // routes.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (const Statement &statement : statementsOf(lines)) {
                const QList<const PathRoute *> taken = routesIn(statement);
                const QString marker = markerIn(statement.comments);
                const auto allowance = std::find_if(allowances().begin(), allowances().end(), [&](const Allowance &a) {
                    return marker == QLatin1String(a.marker);
                });
                const QString where = QStringLiteral("%1:%2: ").arg(relative).arg(statement.line);
                // The order gives each statement one kind of message: first a missing marker, then
                // an unknown one, then one in the wrong file, then one without a route. A valid
                // marker excuses all the routes of its statement together. The last case makes
                // sure that a marker goes when the code it excused is gone.
                if (marker.isEmpty()) {
                    for (const PathRoute *route : taken)
                        found << where + QLatin1String(route->what);
                } else if (allowance == allowances().end()) {
                    found << where + QStringLiteral("no such reason \"%1\"").arg(marker);
                } else if (!std::any_of(allowance->places.begin(), allowance->places.end(),
                                        [&](const QString &place) { return relative.startsWith(place); })) {
                    found << where + QStringLiteral("\"%1\" is not a reason this file may give").arg(marker);
                } else if (taken.isEmpty()) {
                    found << where + QStringLiteral("\"%1\" stands on a statement that takes no route").arg(marker);
                }
            }
        }
    }
    // With a wrong source folder nothing would be read, `found` would be empty and the check below
    // would pass.
    EXPECT_GT(files, 100); // the tree was found
    EXPECT_TRUE(found.isEmpty()) << "take the path's bytes through NativePath (or FileIO, FileStat), or name the "
                                    "reason on the line (\"// text path: own file\", …):\n"
                                 << found.join(u'\n').toStdString();
}

// The check sees each route one planted line takes, and lets text-only uses by.
TEST(PathRoutes, TheCheckTellsRoutesFromTextOnlyUses)
{
    const struct
    {
        QString code;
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
        {QStringLiteral("    const QImage picture(path);"), "Qt's image and icon classes on a path"},
        {QStringLiteral("    return QPixmap(entry.path, \"PNG\");"), "Qt's image and icon classes on a path"},
        {QStringLiteral("    m_icon = QIcon(iconFile);"), "Qt's image and icon classes on a path"},
        {QStringLiteral("    if (!image.load(m_path))"), "Qt's image and icon classes on a path"},
        {QStringLiteral("    const QMimeType type = mimes.mimeTypeForFile(path);"), "Qt's MIME lookup of a file"},
        {QStringLiteral("    const int fd = ::open(path.toStdString().c_str(), O_RDONLY);"),
         "a path's text handed to the system"},
        {QStringLiteral("    std::filesystem::remove_all(folder.toStdString());"),
         "a path's text handed to the system"},
        {QStringLiteral("    const UninstallRequest request{version, id, applicationPath.toStdString(), bundle};"),
         "a path's text handed to the system"},
        {QStringLiteral("    return TreeRemoval::removeEntry(fd, entry.name.toStdString(), where);"),
         "a path's text handed to the system"},
        {QStringLiteral("    ::unlink(qPrintable(m_path));"), "a path's text handed to the system"},
        {QStringLiteral("    const std::string data = qEnvironmentVariable(\"XDG_DATA_HOME\").toStdString();"),
         "the environment's text as bytes"},
        {QStringLiteral("    QProcess::startDetached(QStringLiteral(\"xdg-open\"), {path});"),
         "a child process's argument made from a path"},
        {QStringLiteral("    QProcess::execute(QStringLiteral(\"du\"), {QStringLiteral(\"-sk\"), root});"),
         "a child process's argument made from a path"},
        {QStringLiteral("    process.start(QStringLiteral(\"du\"), {QStringLiteral(\"-sk\"), root}); // QProcess"),
         nullptr}, // a comment is no use of it
        {QStringLiteral("    item.reason = formatText(reasonFormat, {others, keeper.url});"),
         "a path in a shown text without NativePath::display"},
        {QStringLiteral("    return formatText(t(\"已排除 %@\"), {Paths::lastComponent(path)});"),
         "a path in a shown text without NativePath::display"},
        {QStringLiteral("    QImageReader reader(&file);"), nullptr},
        {QStringLiteral("    QFile file;"), nullptr},
        {QStringLiteral("    const QString key = QFileInfo(line.mid(tab + 1)).fileName();"), nullptr},
        {QStringLiteral("        set.insert(QDir::cleanPath(path));"), nullptr},
        {QStringLiteral("    return Paths::standardize(QDir::homePath());"), nullptr},
        {QStringLiteral("// QUrl::fromLocalFile would name another file"), nullptr},
        {QStringLiteral("    QImage image(size, QImage::Format_ARGB32);"), nullptr},
        {QStringLiteral("    return QIcon(QPixmap::fromImage(label));"), nullptr},
        {QStringLiteral("    mimes.mimeTypeForFileNameAndData(Paths::lastComponent(m_path), head);"), nullptr},
        {QStringLiteral("    const int fd = ::open(NativePath::encode(path).constData(), O_RDONLY);"), nullptr},
        {QStringLiteral("    runProcess(NativePath::encode(tool).toStdString(), argv, timeout, options);"), nullptr},
        {QStringLiteral("    const QString text = path.toStdString().size() > 3 ? a : b;"), nullptr},
        {QStringLiteral("    const QByteArray data = qgetenv(\"XDG_DATA_HOME\");"), nullptr},
        {QStringLiteral("    m_timer.start(interval);"), nullptr},
        {QStringLiteral("    item.reason = formatText(reasonFormat, {others, NativePath::display(keeper.url)});"),
         nullptr},
        {QStringLiteral("    return formatText(t(\"无法显示“%@”\"), {shownName(path)});"), nullptr},
    };
    for (const auto &c : cases) {
        const QList<const PathRoute *> taken = routesIn(c.code);
        // Checks both directions: a planted route must be seen, and a line with nullptr must take
        // none at all.
        EXPECT_EQ(taken.isEmpty(), c.route == nullptr) << c.code.toStdString();
        if (c.route) {
            // The expected route need not be the sole one: `QDir(m_folder).entryList(…)` is a
            // folder listing and also a file class on a path.
            EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [&](const PathRoute *route) {
                return qstrcmp(route->what, c.route) == 0;
            })) << c.code.toStdString();
        }
    }

    // A statement is read whole across its lines, and a name the file declares as bytes is bytes.
    const QList<Statement> statements = statementsOf({
        QStringLiteral("void f(const QByteArray &name, const QString &path)"),
        QStringLiteral("{"),
        QStringLiteral("    const UninstallRequest request{sablewickRequestVersion, WireId::random(),"),
        QStringLiteral("                                   applicationPath.toStdString(), *identity};"),
        QStringLiteral("    TreeRemoval::removeEntry(fd, name.toStdString(), where); // text path: fixture"),
        QStringLiteral("}"),
    });
    ASSERT_EQ(statements.size(), 3);
    EXPECT_EQ(statements[1].line, 3);
    EXPECT_EQ(routesIn(statements[1]).size(), 1);
    // The first line declares `name` as a QByteArray, so converting it is no route, although the
    // call is one of the plain layer's.
    EXPECT_TRUE(routesIn(statements[2]).isEmpty());
    EXPECT_EQ(markerIn(statements[2].comments), QStringLiteral("fixture"));
}
