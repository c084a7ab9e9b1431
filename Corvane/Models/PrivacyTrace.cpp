/*
 * Holds the fixed table of personal traces left by browsers, chat programs and recent-file lists,
 * and looks entries up in it. Small helpers give the Linux ids and spread a list of file names
 * over the profile folders of a browser, so one name list serves Chrome and Edge alike.
 * buildCatalog() joins these into rows. catalog() runs it on first use and hands out the same list
 * from then on; find() searches that list and returns a pointer into it.
 */
#include "Models/PrivacyTrace.h"

namespace {

// Lists Chrome and Chromium together because the Chrome traces cover the profile folders of both,
// so a running Chromium counts as an owner too.
QStringList chromeIDs()
{
    return {QStringLiteral("google-chrome"),          QStringLiteral("google-chrome-beta"),
            QStringLiteral("google-chrome-unstable"), QStringLiteral("chromium"),
            QStringLiteral("chromium-browser"),       QStringLiteral("chromium_chromium"),
            QStringLiteral("org.chromium.Chromium")};
}

// Linux ids only; the macOS bundle id is set in buildCatalog(), and ownerIDs() joins the two
// lists.
QStringList edgeIDs()
{
    return {QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge-beta"),
            QStringLiteral("microsoft-edge-dev"), QStringLiteral("com.microsoft.Edge")};
}

// A Chromium-family file of every profile: the macOS folder, then the Linux ones (Chrome and
// Chromium share the Chrome traces).
QStringList chromeFiles(const QStringList &names)
{
    QStringList out;
    for (const char *root :
         {"~/Library/Application Support/Google/Chrome", "~/.config/google-chrome", "~/.config/chromium"}) {
        for (const QString &name : names)
            out.append(QString::fromUtf8(root) + QStringLiteral("/*/") + name);
    }
    return out;
}

QStringList edgeFiles(const QStringList &names)
{
    QStringList out;
    // The macOS root must stay first, as patterns are searched in order.
    for (const char *root : {"~/Library/Application Support/Microsoft Edge", "~/.config/microsoft-edge"}) {
        for (const QString &name : names)
            out.append(QString::fromUtf8(root) + QStringLiteral("/*/") + name);
    }
    return out;
}

// Newer Chromium profiles keep their cookies in Network/.
const QStringList cookieNames{QStringLiteral("Cookies"), QStringLiteral("Cookies-journal"),
                              QStringLiteral("Network/Cookies"), QStringLiteral("Network/Cookies-journal")};
// A rollback journal belongs to its database and can hold earlier page contents, so both are
// listed together.
const QStringList historyNames{QStringLiteral("History"), QStringLiteral("History-journal")};
// These are folders inside a profile, not single files as in the two lists above.
const QStringList siteNames{QStringLiteral("Local Storage"), QStringLiteral("Session Storage"),
                            QStringLiteral("IndexedDB")};

// Rows are filled by position, in the member order of PrivacyTrace. Moving a member there means
// changing each row here, and swapped neighbours of the same text type would still compile.
QList<PrivacyTrace> buildCatalog()
{
    const QString safari = QStringLiteral("Safari");
    const QStringList safariIDs{QStringLiteral("com.apple.Safari")};
    const QString chrome = QStringLiteral("Chrome");
    const QStringList chromeBundle{QStringLiteral("com.google.Chrome")};
    const QString edge = QStringLiteral("Microsoft Edge");
    const QStringList edgeBundle{QStringLiteral("com.microsoft.edgemac")};
    using R = Risk;
    // The empty {} just before the patterns is linuxAppIDs: the Safari, Skype and Messages rows
    // name macOS places only. The recent-items row has no application at all, so its ownerIDs() is
    // empty. SQLite's -wal file is listed with its database because it can hold records not yet
    // moved into the main file.
    return {
        {"privacy.browser.safari",
         "Safari 浏览历史",
         "BROWSER",
         "History.db 里的访问记录、搜索与下载记录。书签不受影响。",
         "删除后历史记录无法恢复；若开启 iCloud 同步，可能重新同步部分记录。",
         R::caution,
         safari,
         safariIDs,
         {},
         {"~/Library/Safari/History.db", "~/Library/Safari/History.db-wal", "~/Library/Safari/History.db-shm"}},
        {"privacy.browser.chrome", "Chrome 浏览历史", "BROWSER",
         "每个 Chrome 配置文件的 History 数据库；下载记录也存在这里，会随历史一起清除。书签、密码不在此文件。",
         "删除后浏览历史与地址栏建议会清空；Chrome 正在运行时请先退出。", R::caution, chrome, chromeBundle, chromeIDs(),
         chromeFiles(historyNames)},
        {"privacy.browser.edge", "Edge 浏览历史", "BROWSER", "每个 Edge 配置文件的 History 数据库。",
         "删除后浏览历史会清空；Edge 正在运行时请先退出。", R::caution, edge, edgeBundle, edgeIDs(),
         edgeFiles(historyNames)},
        {"privacy.download.safari",
         "Safari 下载记录",
         "DOWNLOAD",
         "Safari 的下载列表 Downloads.plist（不会删除已下载的文件）。",
         "删除后 Safari 下载面板会清空；已下载到磁盘的文件不受影响。",
         R::safe,
         safari,
         safariIDs,
         {},
         {"~/Library/Safari/Downloads.plist"}},
        {"privacy.cookies.safari",
         "Safari Cookies",
         "COOKIE",
         "Safari 的站点 Cookie（会让网站退出登录）。",
         "删除后所有网站需要重新登录；Safari 正在运行时请先退出。需要对 Cookie 文件的读写权限。",
         R::caution,
         safari,
         safariIDs,
         {},
         {"~/Library/Cookies/Cookies.binarycookies",
          "~/Library/Containers/com.apple.Safari/Data/Library/Cookies/Cookies.binarycookies"}},
        {"privacy.site.safari",
         "Safari 站点数据",
         "SITE",
         "Safari 的本地存储、IndexedDB 等站点数据。",
         "网页应用可能丢失离线数据或登录状态；Safari 正在运行时请先退出。",
         R::caution,
         safari,
         safariIDs,
         {},
         {"~/Library/WebKit/com.apple.Safari/WebsiteData"}},
        {"privacy.cookies.chrome", "Chrome Cookies", "COOKIE", "Chrome 各配置文件的 Cookies 数据库。",
         "所有网站需要重新登录；Chrome 正在运行时请先退出。", R::caution, chrome, chromeBundle, chromeIDs(),
         chromeFiles(cookieNames)},
        {"privacy.site.chrome", "Chrome 站点数据", "SITE",
         "Chrome 各配置文件的 Local Storage、Session Storage 与 IndexedDB。",
         "网页应用会丢失本地数据与登录状态；Chrome 正在运行时请先退出。", R::danger, chrome, chromeBundle, chromeIDs(),
         chromeFiles(siteNames)},
        {"privacy.cookies.edge", "Edge Cookies", "COOKIE", "Edge 各配置文件的 Cookies 数据库。",
         "所有网站需要重新登录；Edge 正在运行时请先退出。", R::caution, edge, edgeBundle, edgeIDs(),
         edgeFiles(cookieNames)},
        {"privacy.site.edge", "Edge 站点数据", "SITE",
         "Edge 各配置文件的 Local Storage、Session Storage 与 IndexedDB。",
         "网页应用会丢失本地数据与登录状态；Edge 正在运行时请先退出。", R::danger, edge, edgeBundle, edgeIDs(),
         edgeFiles(siteNames)},
        {"privacy.recent.items",
         "文件与最近使用记录",
         "RECENT",
         "最近打开的文件记录，用于文件管理器和桌面的「最近使用」。",
         "删除后最近使用列表会清空，系统会重新记录新的使用记录。",
         R::safe,
         std::nullopt,
         {},
         {},
         {"~/Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.Recent*.sfl2",
          "~/.local/share/recently-used.xbel"}},
        {"privacy.chat.skype",
         "Skype 聊天记录",
         "CHAT",
         "Skype 本地 main.db，包含聊天历史与本地账号数据。",
         "删除后本地聊天记录与登录状态会丢失，可能需要重新登录；服务器端记录不受影响。",
         R::danger,
         QStringLiteral("Skype"),
         {QStringLiteral("com.skype.Skype")},
         {},
         {"~/Library/Application Support/Skype/*/main.db", "~/Library/Application Support/Skype/*/main.db-wal",
          "~/Library/Application Support/Skype/*/main.db-shm"}},
        {"privacy.chat.messages",
         "信息（iMessage / SMS）记录",
         "CHAT",
         "~/Library/Messages/chat.db，本机保存的 iMessage 与短信记录。",
         "删除后本机信息记录会丢失；若开启 iCloud 信息，可能重新同步。请先退出「信息」App。",
         R::danger,
         QStringLiteral("信息"),
         {QStringLiteral("com.apple.MobileSMS")},
         {},
         {"~/Library/Messages/chat.db", "~/Library/Messages/chat.db-wal", "~/Library/Messages/chat.db-shm"}},
    };
}

} // namespace

const QList<PrivacyTrace> &PrivacyTrace::catalog()
{
    // Concurrent first calls wait until the list is built. The build reads the name lists above,
    // which are set up during static initialisation, so no static initialiser of another source
    // file may call this.
    static const QList<PrivacyTrace> traces = buildCatalog();
    return traces;
}

// Compares ids exactly, case included, and gives nullptr for an unknown one, so callers must test
// the result. The pointer stays valid until program exit because the list is never changed.
const PrivacyTrace *PrivacyTrace::find(const QString &id)
{
    for (const PrivacyTrace &trace : catalog()) {
        if (trace.id == id)
            return &trace;
    }
    return nullptr;
}
