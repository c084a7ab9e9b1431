#include "App/AppShell.h"
#include "App/PreviewCopies.h"
#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Platform/Gui/Appearance.h"
#include "Platform/SystemAdapters.h"
#include "Skin/Fonts.h"

#include <QApplication>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char *argv[])
{
    // QApplication rather than QGuiApplication: the tray item and its menu are widgets.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    // One copy per user: a second launch shows the running copy's window and ends here,
    // before it reads the settings or the history. Preview runs stay out of it.
    SingleInstance instance;
    if (!PreviewCopies::isPlaygroundPreview() && instance.claim() == SingleInstance::Role::secondary)
        return 0;
    Fonts::installApplicationFont();

    // SIGTERM (how a newer launch ends a preview copy) and SIGINT quit through the event loop.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });

    // Before the settings exist: creating them applies the skin's appearance.
    DesktopApplicationAdapter application;
    SystemAdapters::setApplication(&application);

    int status = 0;
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        AppShell shell(&engine, AppShell::Options::standard());
        QObject::connect(&instance, &SingleInstance::activationRequested, &shell, &AppShell::showMainWindow);
        if (!shell.launch()) {
            std::fprintf(stderr, "Corvane: the main window could not be built:\n%s\n", qPrintable(shell.windowError()));
            status = 1;
        } else {
            status = app.exec();
        }
    }
    SystemAdapters::setApplication(nullptr);
    return status;
}
