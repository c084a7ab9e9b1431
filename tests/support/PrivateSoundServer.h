#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PulseAudio sound server of the test's own, with one null sink ("preview") and no
// configuration of the machine's, reached through PULSE_SERVER while the object lives.
// Stopped with the object.
class PrivateSoundServer
{
public:
    PrivateSoundServer();
    ~PrivateSoundServer();

    // False when pulseaudio is missing or did not start.
    bool isRunning() const { return !m_address.isEmpty(); }
    // "unix:PATH" of its socket.
    QString address() const { return m_address; }
    // Its playback streams, each as whether the stream is corked (pactl list sink-inputs).
    QList<bool> streamsCorked() const;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QByteArray m_savedServer;
    bool m_serverWasSet = false;
};
