// skin_idle [SECONDS]
//
// Idle cost of the skinned page background: for each skin, a 1000 × 660 window showing the
// page background (with the moving scan band where the skin has one) is shown offscreen; the
// program prints the time to the first frame, the process CPU time (getrusage) and the frames
// drawn over SECONDS (default 3), once with motion and once with motion reduced, where a
// still page must cost next to nothing.

#include "Models/AppSkin.h"
#include "Skin/Fonts.h"
#include "Skin/SkinEnvironment.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

namespace {
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop, sleeping between events, for the given time.
void runFor(qint64 milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
}

struct Result
{
    double firstFrameMs = -1;
    double cpuMs = 0;
    int frames = 0;
};

Result measure(QQmlEngine &engine, AppSkin skin, bool reduceMotion, qint64 milliseconds)
{
    Result result;
    QQuickWindow window;
    window.resize(1000, 660);
    SkinEnvironment *env = SkinEnvironment::forWindow(&window);
    env->setAppSkin(skin);
    env->setReduceMotion(reduceMotion);

    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Corvane\nThemedPageBackground { }\n", QUrl());
    std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return result;
    }
    item->setParentItem(window.contentItem());
    component.completeCreate();
    item->setSize(QSizeF(1000, 660));

    QElapsedTimer shown;
    QObject::connect(
        &window, &QQuickWindow::afterRendering, &window,
        [&] {
            ++result.frames;
            if (result.firstFrameMs < 0)
                result.firstFrameMs = double(shown.nsecsElapsed()) / 1e6;
        },
        Qt::DirectConnection);
    shown.start();
    window.show();
    {
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QObject::connect(&window, &QQuickWindow::afterRendering, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        if (result.firstFrameMs < 0)
            loop.exec();
    }

    // Let start-up work settle, then measure a quiet stretch.
    runFor(300);
    const int framesBefore = result.frames;
    const double before = cpuSeconds();
    runFor(milliseconds);
    result.cpuMs = (cpuSeconds() - before) * 1000.0;
    result.frames -= framesBefore;
    return result;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    Fonts::installApplicationFont();
    const qint64 milliseconds = argc > 1 ? qint64(std::atof(argv[1]) * 1000) : 3000;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    std::printf("skin        motion  first frame ms  cpu ms / %.1f s  cpu %%   frames\n", double(milliseconds) / 1000);
    for (AppSkin skin : allCases<AppSkin>()) {
        for (bool reduce : {false, true}) {
            const Result r = measure(engine, skin, reduce, milliseconds);
            std::printf("%-11s %-7s %14.1f %16.1f %6.2f %8d\n", qPrintable(rawValue(skin)), reduce ? "still" : "moving",
                        r.firstFrameMs, r.cpuMs, 100.0 * r.cpuMs / double(milliseconds), r.frames);
        }
    }
    return 0;
}
