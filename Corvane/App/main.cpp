#include "App/AppShell.h"
#include "App/Navigator.h"
#include "App/PreviewCopies.h"
#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Platform/Gui/Appearance.h"
#include "Platform/Gui/PaintingStore.h"
#include "Platform/Gui/SessionBus.h"
#include "Platform/Gui/StartupFonts.h"
#include "Platform/ChildProcesses.h"
#include "Platform/SystemAdapters.h"
#include "Skin/Fonts.h"
#include "Skin/StartupSymbols.h"
#include "ViewModels/IPhoneBackupModel.h"
#include "ViewModels/AIToolsModel.h"
#include "ViewModels/ScanController.h"
#include "ViewModels/SpotlightCleanupModel.h"
#include "ViewModels/TimeMachineSnapshotModel.h"

#include <QApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <malloc.h>
#include <optional>

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char *argv[])
{
    // Large blocks (pixmaps of painted items, images, file contents) are mapped on their own
    // and returned when freed. A fixed threshold also stops glibc from raising it after each
    // freed pixmap, which would put the next ones on the heap, where they stay resident.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    // Before any thread reads the environment: no fork to learn that no session bus can start.
    SessionBus::ruleOutFailingAutolaunch();
    // Meanwhile Qt starts and the single-instance check runs.
    Fonts::readConfigurationAhead();

    // QApplication rather than QGuiApplication: the tray item and its menu are widgets.
    QApplication app(argc, argv);
    // The session bus (the appearance portal, the tray's host check) connects meanwhile.
    SessionBus::connectAhead();
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    // One identity for the desktop: the desktop entry, the icon, the Wayland app id.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quellmarch.corva"));

    // One copy per user: a second launch shows the running copy's window and ends here,
    // before it reads the settings or the history. Preview runs stay out of it.
    SingleInstance instance;
    if (!PreviewCopies::isPlaygroundPreview() && instance.claim() == SingleInstance::Role::secondary) {
        std::fprintf(stderr, "Corvane: already running; its window was brought forward.\n");
        return 0;
    }
    // The main window compiles on the engine's loader thread from here on, while this thread
    // makes the rest. The loader has this thread initialize the engine for each module it
    // imports, and waits for the answer: the requests are answered between the steps below.
    std::optional<QQmlEngine> engine(std::in_place);
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    std::optional<QQmlComponent> compiling(std::in_place, &*engine, AppShell::mainWindowUrl(),
                                           QQmlComponent::Asynchronous);
    const auto answerLoader = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::User); };
    // The rule table decodes on the pool while the fonts and the window are made.
    ScanController::readRulesAhead();
    answerLoader();
    Fonts::installApplicationFont();
    answerLoader();

    // The scene graph draws in software unless the user chose a backend: the pages are flat
    // painting (painted items, shapes, no shader effects), the gallery and the tests draw them
    // the same way, and an OpenGL stack costs over 100 MB resident (Mesa with its LLVM shader
    // compiler where there is no GPU) and grows with every skin's new materials.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    // SIGTERM (how a newer launch ends a preview copy) and SIGINT quit through the event loop.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });
    // However it quits, a running check or preview ends its helper now instead of holding the
    // exit until its time-out.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { ChildProcesses::stopForQuit(); });

    // Before the settings exist: creating them applies the skin's appearance.
    DesktopApplicationAdapter application;
    SystemAdapters::setApplication(&application);

    // Models a window keeps for its pages while it lives.
    Navigator::setModelFactory(SidebarSection::spotlight,
                               [](QObject *parent) { return new SpotlightCleanupModel(parent); });
    Navigator::setModelFactory(SidebarSection::timeMachine,
                               [](QObject *parent) { return new TimeMachineSnapshotModel(parent); });
    Navigator::setModelFactory(SidebarSection::iphoneBackups,
                               [](QObject *parent) { return new IPhoneBackupModel(parent); });
    Navigator::setModelFactory(SidebarSection::aiTools, [](QObject *parent) { return new AIToolsModel(parent); });

    // The large paintings of the first frame come from the last start's when they are the same,
    // and are kept for the next one: painting them is most of the first frame's synchronisation.
    PaintingStore paintings(PaintingStore::defaultFolder(), PaintingStore::buildIdentity());
    PaintingStore::openStartup(&paintings);

    int status = 0;
    {
        answerLoader();
        AppShell shell(&*engine, AppShell::Options::standard());
        QObject::connect(&instance, &SingleInstance::activationRequested, &shell, &AppShell::showMainWindow);
        // The first frame's symbols and fonts as the last start showed them, made while the
        // window compiles (answering the loader's requests between them, and no longer than it
        // compiles): the frame then finds them made.
        const QString startupSymbolsPath = StartupSymbols::defaultPath();
        const QList<SkinSymbol::Drawing> startupSymbols = StartupSymbols::read(startupSymbolsPath);
        const QString startupFontsPath = StartupFonts::defaultPath();
        const QList<QFont> startupFonts = StartupFonts::read(startupFontsPath);
        shell.setWhileCompiling([&] {
            const auto stillCompiling = [&] {
                answerLoader();
                return compiling->isLoading();
            };
            SkinSymbol::drawAhead(startupSymbols, stillCompiling);
            StartupFonts::prepare(startupFonts, stillCompiling);
        });
        if (!shell.launch()) {
            std::fprintf(stderr, "Corvane: the main window could not be built:\n%s\n", qPrintable(shell.windowError()));
            status = 1;
        } else {
            // Once the window has drawn (or after a while without a frame), the start-up store
            // closes and the icon is set.
            const auto started = [] {
                PaintingStore::closeStartup();
                // The icon theme's lookup waits until the window has drawn; the windows take
                // the icon when it is set.
                if (QApplication::windowIcon().isNull())
                    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.quellmarch.corva"),
                                                                 QIcon(QStringLiteral(":/app/corvane.svg"))));
            };
            if (QQuickWindow *window = shell.mainWindow()) {
                QObject::connect(window, &QQuickWindow::frameSwapped, &app, started, Qt::SingleShotConnection);
                // The symbols and fonts of the first frame are kept for the next start when they
                // changed.
                QObject::connect(
                    window, &QQuickWindow::frameSwapped, &app,
                    [&startupSymbols, startupSymbolsPath, &startupFonts, startupFontsPath, window] {
                        StartupSymbols::keepDrawn(startupSymbolsPath, startupSymbols);
                        StartupFonts::keepShown(startupFontsPath, window->contentItem(), startupFonts);
                    },
                    Qt::SingleShotConnection);
            }
            QTimer::singleShot(std::chrono::seconds(5), &app, started);
            compiling.reset();
            status = app.exec();
        }
    }
    // After the windows, before what they may still use.
    compiling.reset();
    engine.reset();
    PaintingStore::closeStartup();
    SystemAdapters::setApplication(nullptr);
    return status;
}
