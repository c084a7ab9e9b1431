#pragma once

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

// Turns termination signals into a Qt signal on the main thread (self-pipe), so that the
// application quits through its event loop and saves what it saves on quit. One instance
// at a time; the previous handlers come back when it is destroyed.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(std::initializer_list<int> signalNumbers = {SIGTERM, SIGINT},
                                QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up.
    bool isInstalled() const { return m_installed; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    struct Previous
    {
        int signalNumber;
        struct sigaction action;
    };
    std::vector<Previous> m_previous;
    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};
