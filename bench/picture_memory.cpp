// Draws large pictures as the file preview draws them (the file image provider, which decodes
// a picture here or sends it to the preview helper's child) and prints, for each, how much the
// application's peak resident memory grew, the helper's own peak, where the picture was
// decoded and whether it was drawn: the fitted size, in the picture's colour.
//
//   picture_memory [--dir DIR] [--box WxH] [--only TEXT]
//
// Defaults: DIR /tmp, a box of 800 × 600 device pixels (the preview sheet's picture on a
// 1440 × 900 window). The pictures are written into DIR/corvane-bench-pictures, each into its
// own folder (a folder of that name without the bench's marker is refused), and stay for the
// next run; --only keeps the rows whose name holds TEXT. Each row is drawn in a process of its
// own (this program with --row), so that a peak is the row's own.

#include "Platform/Gui/FileImageProvider.h"
#include "ViewModels/QuickLookFile.h"
#include "support/PictureFiles.h"
#include "support/ProcessStatus.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const PictureFiles::Rgb fill{30, 120, 200};

QColor colourOf(PictureFiles::Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}
const char markerName[] = ".corvane-bench-pictures";

// Sets the peak resident size back to what is resident now.
bool resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, "5", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return written;
}

double mebibytes(long long bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
}

// One row: draws FILE into the box as the preview does and prints "<peak growth bytes>
// <helper peak bytes> <helper runs> <drawn 0|1> <width>x<height>".
int drawRow(const QString &path, const QSize &box, QColor colour)
{
    int helperRuns = 0;
    const auto helper = QuickLookFile::decodeInHelper(QStringLiteral(CORVANE_PREVIEW_RENDER));
    const FileImageProvider::DecodeElsewhere counted = [&](const QString &asked, const QSize &size) {
        ++helperRuns;
        return helper(asked, size);
    };
    if (!resetPeak())
        return 1;
    const long long before = ProcessStatus::bytes("VmHWM");
    const QImage shown = FileImageProvider::read(path, box, counted);
    const long long growth = ProcessStatus::bytes("VmHWM") - before;
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    const bool drawn = !shown.isNull() && shown.width() <= box.width() && shown.height() <= box.height()
                       && (shown.width() == box.width() || shown.height() == box.height())
                       && near(shown.pixelColor(shown.width() / 2, shown.height() / 2), colour);
    std::printf("%lld %lld %d %d %dx%d\n", growth, children.ru_maxrss * 1024LL, helperRuns, drawn ? 1 : 0,
                shown.width(), shown.height());
    return 0;
}

struct Row
{
    QString name;
    QString fileName;
    PictureFiles::Rgb colour; // what the picture shows
    std::function<bool(const QString &path)> write;
};

QString pngName(const PictureFiles::Png &png)
{
    static const char *const types[] = {"grey", "", "rgb", "palette", "grey+alpha", "", "rgba"};
    return QStringLiteral("png ") + QLatin1String(types[png.colourType]) + u' ' + QString::number(png.bitDepth)
           + QStringLiteral("-bit") + (png.interlaced ? QStringLiteral(" interlaced ") : QStringLiteral(" "))
           + QString::number(png.width) + u'\u00b2';
}

// A picture of one colour through Qt's own writer.
bool writeWithQt(const QString &path, int side, const char *format, bool progressive = false)
{
    QImage picture(side, side, QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    picture.fill(colourOf(fill));
    QImageWriter writer(path, format); // text path: fixture
    writer.setProgressiveScanWrite(progressive);
    return writer.write(picture);
}

std::vector<Row> rows()
{
    std::vector<Row> table;
    for (int side : {4000, 6000}) {
        for (int type : {0, 2, 3, 4, 6}) {
            for (int depth : {8, 16}) {
                if (type == 3 && depth == 16)
                    continue;
                for (bool interlaced : {false, true}) {
                    const PictureFiles::Png png{side, side, type, depth, interlaced, false};
                    table.push_back({pngName(png), QStringLiteral("picture.png"), PictureFiles::pngColour(png, fill),
                                     [png](const QString &path) {
                                         return PictureFiles::writeFile(path, PictureFiles::png(png, fill));
                                     }});
                }
            }
        }
    }
    for (int side : {6000, 20000, 40000}) {
        table.push_back({QStringLiteral("jpeg baseline ") + QString::number(side) + u'\u00b2',
                         QStringLiteral("picture.jpeg"), fill, [side](const QString &path) {
                             return PictureFiles::writeJpeg(path, {side, side, false}, fill);
                         }});
    }
    table.push_back({QStringLiteral("jpeg progressive 6000²"), QStringLiteral("picture.jpeg"), fill,
                     [](const QString &path) { return writeWithQt(path, 6000, "jpeg", true); }});
    table.push_back({QStringLiteral("bmp 5000²"), QStringLiteral("picture.bmp"), fill,
                     [](const QString &path) { return writeWithQt(path, 5000, "bmp"); }});
    table.push_back(
        {QStringLiteral("icns of a 5000² png"), QStringLiteral("picture.icns"), fill, [](const QString &path) {
             return PictureFiles::writeFile(path, PictureFiles::icns(
                                                      PictureFiles::png({5000, 5000, 2, 8, false, false}, fill)));
         }});
    return table;
}

// The bench's folder: made with its marker when absent, used when it carries the marker.
bool prepareHome(const QString &home)
{
    const QString marker = home + u'/' + QLatin1String(markerName);
    if (QFileInfo::exists(marker)) // text path: fixture
        return true;
    if (QFileInfo::exists(home)) { // text path: fixture
        std::fprintf(stderr, "%s exists but was not made by this benchmark (no %s); refusing to use it\n",
                     qPrintable(home), markerName);
        return false;
    }
    return QDir().mkpath(home) && PictureFiles::writeFile(marker, "picture_memory\n"); // text path: fixture
}

// The folder name of a row: its name in letters, digits and dashes.
QString folderName(const QString &name)
{
    QString folder;
    for (QChar c : name)
        folder += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar(u'-');
    return folder;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QString parent = QStringLiteral("/tmp");
    QSize box(800, 600);
    QString only;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &option = arguments[i];
        const QString &value = arguments[i + 1];
        if (option == QLatin1String("--row") && i + 3 < arguments.size()) {
            const QStringList size = arguments[i + 2].split(u'x');
            return drawRow(value, QSize(size.value(0).toInt(), size.value(1).toInt()), QColor(arguments[i + 3]));
        }
        if (option == QLatin1String("--dir")) {
            parent = value;
        } else if (option == QLatin1String("--box")) {
            const QStringList size = value.split(u'x');
            box = QSize(size.value(0).toInt(), size.value(1).toInt());
        } else if (option == QLatin1String("--only")) {
            only = value;
        } else {
            std::fprintf(stderr, "usage: picture_memory [--dir DIR] [--box WxH] [--only TEXT]\n");
            return 2;
        }
    }
    if (box.width() < 1 || box.height() < 1) {
        std::fprintf(stderr, "the box needs a width and a height\n");
        return 2;
    }
    const QString home = parent + QStringLiteral("/corvane-bench-pictures");
    if (!prepareHome(home))
        return 1;

    std::printf("box %dx%d; growth: this process's peak resident size; helper: its child's peak\n", box.width(),
                box.height());
    std::printf("%-40s %11s %11s %-8s %s\n", "picture", "growth MiB", "helper MiB", "decoded", "drawn");
    bool allDrawn = true;
    for (const Row &row : rows()) {
        if (!only.isEmpty() && !row.name.contains(only))
            continue;
        const QString folder = home + u'/' + folderName(row.name);
        const QString path = folder + u'/' + row.fileName;
        if (!QFileInfo::exists(path) && !(QDir().mkpath(folder) && row.write(path))) { // text path: fixture
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), // text path: fixture
                    {QStringLiteral("--row"), path, QStringLiteral("%1x%2").arg(box.width()).arg(box.height()),
                     colourOf(row.colour).name()});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the row did not finish\n", qPrintable(row.name));
            return 1;
        }
        const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
        if (figures.size() != 5)
            return 1;
        const bool drawn = figures[3] == QLatin1String("1");
        allDrawn = allDrawn && drawn;
        const bool inHelper = figures[2].toInt() > 0;
        std::printf("%-40s %11.1f %11s %-8s %s\n", qPrintable(row.name), mebibytes(figures[0].toLongLong()),
                    inHelper ? qPrintable(QString::number(mebibytes(figures[1].toLongLong()), 'f', 1)) : "-",
                    inHelper ? "helper" : "here", drawn ? qPrintable(QStringLiteral("yes %1").arg(figures[4])) : "no");
        std::fflush(stdout);
    }
    return allDrawn ? 0 : 1;
}
