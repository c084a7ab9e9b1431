/*
 * Passes the pages' reveal and open requests to the desktop and, when one fails, posts a text on
 * the single shared notice. The text itself is the state: it is shown while not empty, and a
 * single-shot timer or dismiss() clears it.
 */
#include "ViewModels/DesktopNotice.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/Gui/DesktopActions.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace {

QString shownName(const QString &path)
{
    const QString name = Paths::lastComponent(path);
    // A path without a last component is shown whole, so the message does not name an empty
    // string.
    return NativePath::display(name.isEmpty() ? path : name);
}

} // namespace

DesktopNotice::DesktopNotice(QObject *parent) : QObject(parent)
{
    m_hide.setSingleShot(true);
    m_hide.setInterval(shownMilliseconds);
    connect(&m_hide, &QTimer::timeout, this, &DesktopNotice::dismiss);
}

DesktopNotice &DesktopNotice::instance()
{
    // Owned by the application object, so it goes before the event loop's thread data.
    static QPointer<DesktopNotice> notice;
    if (!notice)
        notice = new DesktopNotice(QCoreApplication::instance());
    return *notice;
}

DesktopNotice *DesktopNotice::create(QQmlEngine *, QJSEngine *)
{
    DesktopNotice *notice = &instance();
    // Without this the QML engine would take ownership of the singleton and could delete an object
    // that C++ code still uses.
    QQmlEngine::setObjectOwnership(notice, QQmlEngine::CppOwnership);
    return notice;
}

void DesktopNotice::post(const QString &text)
{
    if (text.isEmpty())
        return;
    // Restarted even for an unchanged text: the same failure posted again after 3 seconds keeps
    // the notice up until second 7.
    m_hide.start();
    if (m_text == text)
        return;
    m_text = text;
    emit changed();
}

void DesktopNotice::dismiss()
{
    m_hide.stop();
    if (m_text.isEmpty())
        return;
    m_text.clear();
    emit changed();
}

void DesktopNotice::reveal(const QString &path)
{
    if (path.isEmpty())
        return;
    // The answer may arrive after this call has returned, so the callback keeps its own copy of
    // the path.
    DesktopActions::revealItems({path}, [path](bool shown) {
        if (!shown)
            instance().post(revealFailedText(path));
    });
}

void DesktopNotice::openFile(const QString &path)
{
    if (!DesktopActions::openFile(path))
        instance().post(openFileFailedText(path));
}

void DesktopNotice::openUrl(const QUrl &url)
{
    if (!DesktopActions::openUrl(url))
        instance().post(openUrlFailedText(url));
}

QString DesktopNotice::revealFailedText(const QString &path)
{
    return formatText(localizedText(QStringLiteral("没有文件管理器响应，无法显示“%@”。")), {shownName(path)});
}

QString DesktopNotice::openFileFailedText(const QString &path)
{
    return formatText(localizedText(QStringLiteral("没有默认应用能打开“%@”。")), {shownName(path)});
}

QString DesktopNotice::openUrlFailedText(const QUrl &url)
{
    // A password inside the link is left out of the visible message.
    return formatText(localizedText(QStringLiteral("没有应用能打开链接：%@")),
                      {url.toDisplayString(QUrl::RemovePassword)});
}
