// Holds one preview playback the way the application does (the service's command pipe and
// runner), for the test that kills the owner of a session:
//
//   media_session_owner HELPER FILE
//
// Plays FILE through HELPER, pauses it once it plays (the child then writes nothing, so only
// its input can tell it that the owner went), prints "paused" and waits to be killed. Exit 1
// when the playback ends first, 2 on wrong arguments.

#include "Services/MediaPreviewPlayback.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    MediaPreviewPlayback::Commands commands;
    MediaPreviewPlayback::Request request;
    request.helper = QString::fromLocal8Bit(argv[1]);
    request.path = QString::fromLocal8Bit(argv[2]);
    request.box = QSize(16, 16);
    request.commandFd = commands.readEnd();
    MediaPreviewPlayback::play(request, [&](MediaPreviewPlayback::Event &&event) {
        if (event.type != MediaPreviewPlayback::Event::Type::state)
            return;
        if (event.state == QLatin1String("playing")) {
            commands.send("pause\n");
        } else if (event.state == QLatin1String("paused")) {
            std::fputs("paused\n", stdout);
            std::fflush(stdout);
        }
    });
    return 1;
}
