#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

// The messages that a test provokes on purpose: while it lives, those matching `pattern` are
// counted instead of printed; every other message passes on as before.
//   ExpectedMessages refused(QRegularExpression("^Skin.skin is set on a window"));
//   ...;  EXPECT_EQ(refused.count(), 1);
class ExpectedMessages
{
public:
    explicit ExpectedMessages(QRegularExpression pattern) : m_pattern(std::move(pattern))
    {
        const QMutexLocker lock(&mutex());
        m_outer = current();
        current() = this;
        m_previous = qInstallMessageHandler(handle);
    }
    ~ExpectedMessages()
    {
        const QMutexLocker lock(&mutex());
        qInstallMessageHandler(m_previous);
        current() = m_outer;
    }
    ExpectedMessages(const ExpectedMessages &) = delete;
    ExpectedMessages &operator=(const ExpectedMessages &) = delete;

    int count() const
    {
        const QMutexLocker lock(&mutex());
        return m_count;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            // Nested ones, innermost first; the outermost knows the handler from before them all.
            const QMutexLocker lock(&mutex());
            for (ExpectedMessages *expected = current(); expected; expected = expected->m_outer) {
                if (expected->m_pattern.match(message).hasMatch()) {
                    ++expected->m_count;
                    return;
                }
                previous = expected->m_previous;
            }
        }
        if (previous)
            previous(type, context, message);
    }
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
    static ExpectedMessages *&current()
    {
        static ExpectedMessages *innermost = nullptr;
        return innermost;
    }

    QRegularExpression m_pattern;
    QtMessageHandler m_previous = nullptr;
    ExpectedMessages *m_outer = nullptr;
    int m_count = 0;
};
