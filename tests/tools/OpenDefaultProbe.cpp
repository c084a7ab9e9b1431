// Opens one file as the pages' "用默认应用打开" does (DesktopNotice::openFile on the desktop's own
// viewer, no adapter installed), for tests that give it XDG folders of their own: GIO reads
// them once per process.
//   open_default_probe PATH   PATH as the file system names it (bytes)
// Prints "opened", or "notice: " and the notice the window would show.
#include "Foundation/Localization.h"
#include "Platform/NativePath.h"
#include "ViewModels/DesktopNotice.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const LocalizationBundle chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")});
    const LocalizationBundle::ScopedMainOverride texts(chinese);
    DesktopNotice::openFile(NativePath::decode(argv[1]));
    const DesktopNotice &notice = DesktopNotice::instance();
    const QByteArray line = notice.shown() ? "notice: " + notice.text().toUtf8() : QByteArray("opened");
    std::printf("%s\n", line.constData());
    return 0;
}
