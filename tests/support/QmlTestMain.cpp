#include "Platform/SystemAdapters.h"

#include <QQmlEngine>
#include <QStringList>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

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
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(corvane_qml, QmlTestSetup)

#include "QmlTestMain.moc"
