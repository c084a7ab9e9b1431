// Reads the index size through the daemon once, the way the application's client does,
// and prints the answer. For trying a daemon started by hand:
//   indrova_read [socket path]
#include "Services/IndrovaClient.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    IndrovaClientOptions options = IndrovaClientOptions::installed();
    if (argc > 1)
        options.socketPath = argv[1];
    const SpotlightIndexReadResult result = sendIndrovaRequest(options);
    if (result.hasValue()) {
        std::printf("bytes=%lld\n%s\n", static_cast<long long>(result.value().bytes),
                    qPrintable(result.value().diagnostics));
        return 0;
    }
    std::printf("error kind=%d\nmessage=%s\n%s\n", static_cast<int>(result.error().kind),
                qPrintable(result.error().errorDescription()),
                qPrintable(result.error().diagnostics.value_or(QString())));
    return 1;
}
