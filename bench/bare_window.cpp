// bare_window
//
// The yardstick of bench/first_frame.sh: a bare Qt Quick Controls window of 1440 × 900 with a
// label, a button and a list of 30 rows, loaded from memory by QQmlApplicationEngine::loadData
// with the same Qt, the same compile flags and the same scene graph backend as the application.
// It runs until it is ended; the bench takes its first frame from the scene graph's log.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace {

const char windowQml[] = R"(
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 1440
    height: 900
    visible: true
    title: "bare_window"

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label {
            text: "A bare Qt Quick Controls window"
        }
        Button {
            text: "Button"
        }
        ListView {
            width: parent.width
            height: parent.height - y
            clip: true
            model: 30
            delegate: ItemDelegate {
                required property int index
                width: ListView.view.width
                text: "Row " + index
            }
        }
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The application's default: the scene graph draws in software unless a backend is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(windowQml), QUrl(QStringLiteral("bare_window.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
