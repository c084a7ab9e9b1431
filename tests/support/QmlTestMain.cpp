#include "support/ProcessFixtures.h"
#include "support/PrivateSoundServer.h"
#include "Platform/Gui/AppIconProvider.h"
#include "Platform/SystemAdapters.h"
#include "support/TestRuntimeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

#include <unistd.h>

Q_IMPORT_QML_PLUGIN(CorvanePlugin)
Q_IMPORT_QML_PLUGIN(CorvaneTestKitPlugin)

// Stands in for the file manager and the clipboard during the QML tests, so that no test
// opens a window of another program; tests read what was asked of it.
//   import CorvaneTest;  TestDesktop.revealed, TestDesktop.copied, TestDesktop.clear()
class TestDesktop : public QObject, public FileViewerAdapter, public ClipboardAdapter
{
    Q_OBJECT
    // Each reveal as its paths joined by "\n".
    Q_PROPERTY(QStringList revealed READ revealed NOTIFY changed)
    Q_PROPERTY(QStringList copied READ copied NOTIFY changed)
    // Each opened file or URL as text.
    Q_PROPERTY(QStringList opened READ opened NOTIFY changed)
    // False plays a desktop where nothing takes a reveal or an open.
    Q_PROPERTY(bool answers MEMBER m_answers NOTIFY changed)

public:
    QStringList revealed() const { return m_revealed; }
    QStringList copied() const { return m_copied; }
    QStringList opened() const { return m_opened; }
    void revealItems(const QStringList &paths, RevealDone done) override
    {
        m_revealed.append(paths.join(QLatin1Char('\n')));
        emit changed();
        if (done)
            done(m_answers);
    }
    bool openUrl(const QUrl &url) override
    {
        m_opened.append(url.toString());
        emit changed();
        return m_answers;
    }
    void setText(const QString &text) override
    {
        m_copied.append(text);
        emit changed();
    }
    Q_INVOKABLE void clear()
    {
        m_revealed.clear();
        m_copied.clear();
        m_opened.clear();
        m_answers = true;
        emit changed();
    }

signals:
    void changed();

private:
    QStringList m_revealed;
    QStringList m_copied;
    QStringList m_opened;
    bool m_answers = true;
};

// Clips for the media preview's tests, made from GStreamer's test sources with the installed
// plugins (whatever plugin folder a test file gives the preview), the preview helper's
// children of this process, and a sound server of the test's own that the children play into.
//   import CorvaneTest;  TestMedia.clip("ogv", 30), TestMedia.helperChildren(),
//   TestMedia.startSoundServer(), TestMedia.soundStreamsCorked(), TestMedia.stopSoundServer()
class TestMedia : public QObject
{
    Q_OBJECT

public:
    // The clip's path; empty when it cannot be made.
    Q_INVOKABLE QString clip(const QString &kind, int seconds)
    {
#ifdef CORVANE_MEDIA_CLIP_MAKER
        const QString path = m_folder.filePath(QStringLiteral("clip-%1s.%2").arg(seconds).arg(kind));
        if (QFile::exists(path))
            return path;
        QProcess maker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"GST_REGISTRY_1_0", "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_PATH_1_0"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("GST_REGISTRY_1_0"), m_folder.filePath(QStringLiteral("registry.bin")));
        maker.setProcessEnvironment(environment);
        maker.start(QStringLiteral(CORVANE_MEDIA_CLIP_MAKER), {kind, QString::number(seconds), path});
        if (maker.waitForFinished(300'000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0)
            return path;
#else
        Q_UNUSED(kind)
        Q_UNUSED(seconds)
#endif
        return {};
    }

    // Children of this process whose name is the helper's.
    Q_INVOKABLE int helperChildren() const
    {
        return int(childrenNamed("corvane-previe").size());
    }

    // A PulseAudio server with a null sink (support/PrivateSoundServer.h) for the children
    // started from now on, until stopSoundServer(). False when pulseaudio is missing.
    Q_INVOKABLE bool startSoundServer()
    {
        if (!m_sound)
            m_sound = std::make_unique<PrivateSoundServer>();
        return m_sound->isRunning();
    }
    Q_INVOKABLE void stopSoundServer()
    {
        m_sound.reset();
    }
    // Its playback streams, each as whether it is corked; none without the server.
    Q_INVOKABLE QVariantList soundStreamsCorked() const
    {
        QVariantList corked;
        if (m_sound) {
            for (const bool stream : m_sound->streamsCorked())
                corked.append(stream);
        }
        return corked;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<PrivateSoundServer> m_sound;
};

// A test function fails on every warning or critical message printed on the main thread while
// it runs, its cleanup and the deletion of its temporary objects included (QML errors, binding
// loops, Qt's own warnings), unless it expects the warning with ignoreWarning(). Qt Test offers
// failOnWarning() for this but clears it after each test row; so a handler in front of Qt
// Test's own arms it again for each message, just before Qt Test sees it, and ignoreWarning()
// still comes first.
namespace StrictMessages {

QtMessageHandler testLogHandler = nullptr;

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt Test's state belongs to the main thread.
    const bool mainThread = QThread::currentThread() == qApp->thread();
    if (type == QtWarningMsg && mainThread) {
        static const QRegularExpression anyMessage(QStringLiteral(".*"));
        QTest::failOnWarning(anyMessage);
    }
    testLogHandler(type, context, message);
    // Qt 6.4's failOnWarning() lets criticals pass, and ignoreWarning() cannot expect one.
    if (type == QtCriticalMsg && mainThread)
        QTest::qFail("Received a critical message", context.file, context.line);
}

// Puts the handler in front of Qt Test's, which the first test case installs when it starts
// logging; called as each test function starts.
void install()
{
    const QtMessageHandler current = qInstallMessageHandler(handle);
    // Qt 6 hands back its default handler when none was installed, never null.
    if (current != handle)
        testLogHandler = current;
}

} // namespace StrictMessages

class QmlTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        static TestDesktop desktop;
        SystemAdapters::setFileViewer(&desktop);
        SystemAdapters::setClipboard(&desktop);
        qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "TestDesktop", &desktop);
        static TestMedia media;
        qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "TestMedia", &media);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Application icons as the application's engine draws them.
        engine->addImageProvider(QLatin1String(AppIconProvider::providerID), new AppIconProvider);
        // The test file's window is shown before its test cases start: each case's result
        // object then tells when a test function starts.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = qobject_cast<QQuickView *>(watched);
        if (event->type() == QEvent::Show && view && view->rootObject()) {
            qApp->removeEventFilter(this);
            const QList<QObject *> objects = view->rootObject()->findChildren<QObject *>();
            for (QObject *object : objects) {
                if (object->inherits("QuickTestResult"))
                    connect(object, SIGNAL(functionNameChanged()), this, SLOT(testFunctionStarts()));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private slots:
    void testFunctionStarts() { StrictMessages::install(); }
};

int main(int argc, char **argv)
{
    const TestRuntimeFolder runtime;
    QTEST_SET_MAIN_SOURCE_PATH
    QmlTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "corvane_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "QmlTestMain.moc"
