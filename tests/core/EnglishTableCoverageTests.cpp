// Reads the product's C++ and QML and checks that every text key it uses has an entry in
// the shipped English tables. In C++ a key is the literal (adjacent literals joined) of a
// call of `localizedText`, or of a file's own helper that passes its `const char *`
// argument on to `localizedText`. In QML every literal is shown through `Texts`, so each
// one is a key. Only texts that hold a Han character count.

#include "Foundation/Localization.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

const QString sourceRoot = QStringLiteral(CORVANE_SOURCE_DIR);

// The source without comments; string literals stay as they are.
QString withoutComments(const QString &source)
{
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 0; i < source.size();) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = i + 1;
            while (end < source.size() && source.at(end) != c && source.at(end) != QLatin1Char('\n'))
                end += source.at(end) == QLatin1Char('\\') ? 2 : 1;
            out += source.mid(i, end + 1 - i);
            i = end + 1;
        } else if (source.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = source.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? source.size() : end;
        } else if (source.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            const QString skipped = source.mid(i, end < 0 ? -1 : end + 2 - i);
            out += QString(skipped.count(QLatin1Char('\n')), QLatin1Char('\n'));
            i = end < 0 ? source.size() : end + 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString unescaped(const QString &literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal.at(i) != QLatin1Char('\\') || i + 1 == literal.size()) {
            out += literal.at(i);
            continue;
        }
        const QChar next = literal.at(++i);
        out += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                          : next;
    }
    return out;
}

struct KeyUse
{
    QString key;
    QString where; // path:line
};

// Tables of texts that other code looks up where they are shown: every literal is a key.
const QStringList keyTables = {
    QStringLiteral("Corvane/Models/AppSkin.cpp"),
    QStringLiteral("Corvane/Models/PrivacyTrace.cpp"),
    QStringLiteral("Corvane/ViewModels/MonitorModuleCatalog.cpp"),
    QStringLiteral("Corvane/Services/SablewickRegistration.cpp"),
    QStringLiteral("Corvane/Services/SablewickRegistration.h"),
    QStringLiteral("Corvane/Services/SablewickTransport.cpp"),
    QStringLiteral("Corvane/Services/UninstallAuthorizationClient.cpp"),
    QStringLiteral("Corvane/Services/UninstallAuthorizationClient.h"),
};

// Every looked-up key of one file; with `everyText`, every literal of its C++ as well.
QList<KeyUse> keysUsedIn(const QString &relativePath, const QString &source, bool everyText = false)
{
    static const QRegularExpression helper(
        QStringLiteral(R"((\w+)\s*\(\s*const\s+char\s*\*\s*\w+[^)]*\)\s*(?:const\s*)?\{[^}]*\blocalizedText\b)"));
    static const QRegularExpression lambda(QStringLiteral(
        R"(auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(\s*const\s+char\s*\*\s*\w+[^)]*\)\s*\{[^}]*\blocalizedText\b)"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression joinedLiterals(QStringLiteral(R"re(((?:"(?:[^"\\\n]|\\.)*"\s*)+))re"));
    static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
    static const QRegularExpression qmlLiteral(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)"|'((?:[^'\\\n]|\\.)*)')re"));

    const QString code = withoutComments(source);
    QList<KeyUse> uses;
    const auto add = [&](const QString &key, qsizetype offset) {
        if (han.match(key).hasMatch())
            uses.append({key, QStringLiteral("%1:%2").arg(relativePath).arg(code.left(offset).count(u'\n') + 1)});
    };
    const auto joined = [](const QString &literals) {
        QString key;
        for (auto part = literal.globalMatch(literals); part.hasNext();)
            key += part.next().captured(1);
        return unescaped(key);
    };

    if (relativePath.endsWith(QLatin1String(".qml")) || relativePath.endsWith(QLatin1String(".js"))) {
        for (auto it = qmlLiteral.globalMatch(code); it.hasNext();) {
            const auto match = it.next();
            add(unescaped(match.captured(1) + match.captured(2)), match.capturedStart());
        }
        return uses;
    }
    if (everyText || keyTables.contains(relativePath)) {
        for (auto it = joinedLiterals.globalMatch(code); it.hasNext();) {
            const auto match = it.next();
            add(joined(match.captured(1)), match.capturedStart());
        }
        return uses;
    }

    QStringList callees = {QStringLiteral("localizedText"), QStringLiteral("failure")};
    for (const QRegularExpression *pattern : {&helper, &lambda})
        for (auto it = pattern->globalMatch(code); it.hasNext();)
            callees << QRegularExpression::escape(it.next().captured(1));
    const QString oneLiteral = QStringLiteral(R"re((?:QStringLiteral\s*\(\s*)?u?"(?:[^"\\\n]|\\.)*"\s*\)?)re");
    const QRegularExpression call(
        QStringLiteral(R"((?<![\w.])(?:%1)\s*\(\s*((?:%2\s*)+))").arg(callees.join(QLatin1Char('|')), oneLiteral));
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        add(joined(match.captured(1)), match.capturedStart());
    }
    return uses;
}

// Every looked-up key of the C++ and QML under `folder` (every text, with `everyText`), with
// its place.
QList<KeyUse> keyUsesUnder(const QString &folder, bool everyText = false)
{
    QList<KeyUse> uses;
    for (QDirIterator it(sourceRoot + u'/' + folder,
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"),
                          QStringLiteral("*.js")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        uses += keysUsedIn(path.mid(sourceRoot.size() + 1), QString::fromUtf8(file.readAll()), everyText);
    }
    return uses;
}

// Every looked-up key of the product's C++ and QML, with its first use.
QList<KeyUse> productKeyUses()
{
    return keyUsesUnder(QStringLiteral("Corvane"));
}

QSet<QString> shippedEnglishKeys()
{
    QSet<QString> keys;
    const LocalizationBundle shipped(QStringLiteral(":/strings"), {QStringLiteral("en")});
    for (const QString &path : shipped.tablePaths(QStringLiteral("en"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        for (auto entry = table.begin(); entry != table.end(); ++entry)
            keys.insert(entry.key());
    }
    return keys;
}

} // namespace

TEST(EnglishTableCoverage, FindsKeysOfEveryLookupForm)
{
    const QString cpp = QStringLiteral(R"(
QString lookup(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}
// localizedText(QStringLiteral("注释里的"))
auto a = localizedText(QStringLiteral("甲"));
auto b = lookup("乙 %@"
                "续");
auto c = localizedText(QStringLiteral("no han"));
auto d = other("丙");
/* lookup("块注释") */
auto e = formatText(localizedText(u"丁\n"_s), {});
const auto text = [](const char *key, qint64 n) { return formatText(localizedText(QString::fromUtf8(key)), {n}); };
auto f = text("%lld 戊", 1) + failure("己");
)");
    QStringList keys;
    for (const KeyUse &use : keysUsedIn(QStringLiteral("x.cpp"), cpp))
        keys << use.key + QLatin1Char('@') + use.where;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("甲@x.cpp:7"), QStringLiteral("乙 %@续@x.cpp:8"),
                                 QStringLiteral("丁\n@x.cpp:13"), QStringLiteral("%lld 戊@x.cpp:15"),
                                 QStringLiteral("己@x.cpp:15")}));

    // In a table every literal is a key.
    keys.clear();
    const QString table = QStringLiteral("return {\"庚\", \"辛\"\n  \"续\"}; // \"注\"");
    for (const KeyUse &use : keysUsedIn(QStringLiteral("Corvane/Models/AppSkin.cpp"), table))
        keys << use.key;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("庚"), QStringLiteral("辛续")}));

    const QString qml = QStringLiteral(R"(Text {
    text: Texts.t("戊") + " " + Texts.f("%lld 己", [n]) // Texts.t("注释")
    title: '庚'
    objectName: "row.title"
})");
    keys.clear();
    for (const KeyUse &use : keysUsedIn(QStringLiteral("x.qml"), qml))
        keys << use.key;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("戊"), QStringLiteral("%lld 己"), QStringLiteral("庚")}));
}

// The README promises English: a key without an English entry would show Chinese there.
TEST(EnglishTableCoverage, EveryLookedUpKeyHasAnEnglishEntry)
{
    const QSet<QString> english = shippedEnglishKeys();
    ASSERT_FALSE(english.isEmpty());

    QMap<QString, QString> missing; // key → first use
    const QList<KeyUse> uses = productKeyUses();
    for (const KeyUse &use : uses) {
        if (!english.contains(use.key) && !missing.contains(use.key))
            missing.insert(use.key, use.where);
    }
    EXPECT_GT(uses.size(), 500);
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        ADD_FAILURE() << "no English entry for \"" << it.key().toStdString() << "\" (" << it.value().toStdString()
                      << ")";
}

// A text tells the user what fixes a thing on this system: none sends her to a macOS facility
// that this system stands in for, nor to a signed app bundle to reinstall. So do the texts that
// the test kit's previews and the gallery's pages show in the product's place. Every Chinese
// text counts, looked up or not.
TEST(EnglishTableCoverage, NoTextSendsTheUserToAMacOSRemedy)
{
    const QStringList words{
        QStringLiteral("Sparkle"),      QStringLiteral("签名 App"),     QStringLiteral("签名App"),
        QStringLiteral("代码签名"),     QStringLiteral("完全磁盘访问"), QStringLiteral("Full Disk Access"),
        QStringLiteral("系统设置"),     QStringLiteral("系统偏好设置"), QStringLiteral("隐私与安全"),
        QStringLiteral("Finder"),       QStringLiteral("访达"),         QStringLiteral("程序坞"),
        QStringLiteral("Dock 图标"),    QStringLiteral("Dock 栏"),      QStringLiteral("钥匙串"),
        QStringLiteral("Keychain"),     QStringLiteral("Time Machine"), QStringLiteral("时间机器"),
        QStringLiteral("Spotlight"),    QStringLiteral("XPC"),          QStringLiteral("launchd"),
        QStringLiteral("LaunchDaemon"), QStringLiteral("osascript"),    QStringLiteral("diskutil"),
        QStringLiteral("mdutil"),       QStringLiteral("tmutil"),       QStringLiteral("scutil"),
        QStringLiteral("sysctl"),       QStringLiteral("SMC"),          QStringLiteral("IOKit"),
        QStringLiteral("SF Symbols"),   QStringLiteral("Quick Look"),   QStringLiteral("活动监视器"),
        QStringLiteral("磁盘工具"),     QStringLiteral("通知中心"),     QStringLiteral("Gatekeeper"),
    };
    // Texts that name a macOS facility as the very thing they describe (a folder of the rule
    // table that only macOS has, a kind of extension that only pluginkit lists), never as a
    // remedy.
    const QSet<QString> describing{
        QStringLiteral("Spotlight 缓存"),
        QStringLiteral("桌面搜索（Tracker、Baloo 或 Spotlight）运行产生的用户级缓存，可按需重建。"),
        QStringLiteral("下次桌面搜索（Tracker、Baloo 或 Spotlight）索引时会重新生成少量缓存。"),
        QStringLiteral("Finder 同步"),
    };
    const QList<KeyUse> texts = keyUsesUnder(QStringLiteral("Corvane"), true)
                                + keyUsesUnder(QStringLiteral("testkit"), true)
                                + keyUsesUnder(QStringLiteral("gallery"), true);
    EXPECT_GT(texts.size(), 1500);
    for (const KeyUse &use : texts) {
        if (describing.contains(use.key))
            continue;
        for (const QString &word : words)
            EXPECT_FALSE(use.key.contains(word)) << use.where.toStdString() << ": " << use.key.toStdString();
    }
}
