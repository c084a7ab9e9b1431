// corvane_gallery [OUTPUT_FOLDER] [--only NAME] [--windows]
//
// Renders every gallery page in each skin (classic in light and dark) offscreen and writes
// NAME-VARIANT.png, a contact sheet NAME.png per page, index.md and index.html into the
// output folder (default gallery-out/). With --windows it renders the main window on every
// sidebar section at 1440 × 900 and 1000 × 690 instead ("window-SECTION-1440x900", …).

#include "GalleryPages.h"

#include "Models/AppSkin.h"
#include "Models/SidebarSection.h"
#include "Skin/Fonts.h"
#include "Skin/SkinEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// The QML modules are linked in as static plugins. These references keep the linker from dropping
// them, without which their imports would fail at run time.
Q_IMPORT_QML_PLUGIN(CorvanePlugin)
Q_IMPORT_QML_PLUGIN(CorvaneTestKitPlugin)

namespace {
struct Variant
{
    // Ends the picture's file name and captions its cell in the contact sheet and the index.
    const char *name;
    AppSkin skin;
    // Handed to the skin environment for the other skins too, though only classic is listed with
    // both values.
    bool systemDark;
};

// The order fills the two-column sheets from left to right, so the two classic variants share the
// first row as long as both render.
const Variant variants[] = {
    {"classic-light", AppSkin::classic, false},
    {"classic-dark", AppSkin::classic, true},
    {"cyberpunk", AppSkin::cyberpunk, true},
    {"eva", AppSkin::eva, true},
    {"industrial", AppSkin::industrial, true},
    {"precision", AppSkin::precision, false},
    {"steam", AppSkin::steam, true},
    {"resonance", AppSkin::resonance, true},
};

// Waits by running the event loop instead of sleeping, so that timers, layout and painting go on
// meanwhile. Each pass handles events for at most 10 ms before the clock is read again.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One picture to take: a gallery page, or the window page on a section at a size.
struct Shot
{
    QString name;
    QString qml;
    int width;
    int height;
    // Set on the page's root object before its creation completes; empty for the pages of the
    // table.
    QVariantMap properties;
};

QList<Shot> pageShots()
{
    QList<Shot> shots;
    for (const GalleryPage &page : galleryPages)
        shots.append({QString::fromLatin1(page.name), QString::fromLatin1(page.qml), page.width, page.height, {}});
    return shots;
}

// Both sizes of a section follow each other. The heights are positive, so render() keeps them and
// never asks for an implicit height.
QList<Shot> windowShots()
{
    const QSize sizes[] = {{1440, 900}, {1000, 690}};
    QList<Shot> shots;
    for (SidebarSection section : allCases<SidebarSection>()) {
        for (const QSize size : sizes) {
            shots.append({QStringLiteral("window-%1-%2x%3").arg(rawValue(section)).arg(size.width()).arg(size.height()),
                          QStringLiteral("qrc:/qt/qml/CorvaneGallery/pages/GalleryWindowPage.qml"),
                          size.width(),
                          size.height(),
                          {{QStringLiteral("section"), rawValue(section)}}});
        }
    }
    return shots;
}

// Takes one picture in a window of its own, so no item or size carries over from the picture
// before. On a load error it returns a null image with the text in *error; a null image with an
// empty *error is possible too, and main() then prints "not saved".
QImage render(QQmlEngine &engine, const Shot &page, const Variant &variant, QString *error)
{
    QQuickWindow window;
    window.setColor(Qt::black);
    // The look is set before the page exists, so the page starts in it instead of switching over.
    SkinEnvironment *env = SkinEnvironment::forWindow(&window);
    env->setAppSkin(variant.skin);
    env->setSystemDark(variant.systemDark);
    env->setReduceMotion(true); // still pictures: no sweep band caught mid-way

    QQmlComponent component(&engine, QUrl(page.qml));
    // Creation is split in two: beginCreate() leaves the bindings unevaluated, so that properties
    // and parent can be set first. The object belongs to this function, hence the delete on every
    // way out.
    QObject *object = component.beginCreate(engine.rootContext());
    // The page must declare these properties: setProperty() with an unknown name only adds a
    // dynamic property, which bindings do not see.
    for (auto it = page.properties.cbegin(); it != page.properties.cend(); ++it)
        if (object)
            object->setProperty(it.key().toLatin1().constData(), it.value());
    auto *item = qobject_cast<QQuickItem *>(object);
    // Covers both a failed load, where object is null and the delete does nothing, and a root that
    // is no visual item.
    if (!item) {
        *error = component.errorString();
        delete object;
        return {};
    }
    // Done before completeCreate() so that the first evaluation of the bindings already finds the
    // window. This sets the visual parent only and does not pass on ownership.
    item->setParentItem(window.contentItem());
    component.completeCreate();
    // Some errors show up only on completion, such as a required property left unset.
    if (component.isError()) {
        *error = component.errorString();
        delete object;
        return {};
    }
    // Lay out at the page's width first; a page without a height then takes its own.
    item->setWidth(page.width);
    item->setHeight(page.height > 0 ? page.height : 400);
    window.resize(page.width, int(item->height()));
    window.show();
    // Lets layouts and text wrapping finish at the final width; the implicit height read next
    // depends on it.
    settle(100);
    if (page.height <= 0) {
        // Rounded up so a fraction does not cut the last row: 412.3 becomes 413. The minimum of 1
        // keeps the window from having no area.
        const int height = std::max(1, int(std::ceil(item->implicitHeight())));
        item->setHeight(height);
        window.resize(page.width, height);
    }
    settle(100);
    // A page that waits for something outside (a helper's first frame) says when it is ready.
    if (item->property("galleryReady").isValid()) {
        // Pages without the property skip this block. After 20 seconds the picture is taken as the
        // page then stands.
        QElapsedTimer waited;
        waited.start();
        while (!item->property("galleryReady").toBool() && waited.elapsed() < 20'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle(50);
    }
    QImage image = window.grabWindow();
    // The item goes before the window it sits in, which is destroyed on return; the image has its
    // own pixels.
    delete object;
    return image;
}

// Every cell has the size of the largest picture, so captions line up even when heights differ.
// Eight pictures of 760 × 420 give 4 rows and a sheet of 2·760 + 3·8 = 1544 by 4·442 + 5·8 = 1808
// pixels.
QImage contactSheet(const QList<QPair<QString, QImage>> &shots)
{
    const int columns = 2;
    const int label = 22;
    int cellWidth = 0;
    int cellHeight = 0;
    for (const auto &[name, image] : shots) {
        cellWidth = std::max(cellWidth, image.width());
        cellHeight = std::max(cellHeight, image.height());
    }
    // Rounds up, so seven pictures also take 4 rows.
    const int rows = int((shots.size() + columns - 1) / columns);
    QImage sheet(columns * cellWidth + (columns + 1) * 8, rows * (cellHeight + label) + (rows + 1) * 8,
                 QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the gaps and a free last cell are not painted later.
    sheet.fill(QColor(40, 40, 44));
    QPainter p(&sheet);
    QFont font(Fonts::mono());
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(QColor(230, 230, 230));
    for (qsizetype i = 0; i < shots.size(); ++i) {
        // With cells of 760 × 420, i = 3 is column 1, row 1: x = 8 + 768 = 776 and y = 8 + 450 =
        // 458.
        const int x = 8 + int(i % columns) * (cellWidth + 8);
        const int y = 8 + int(i / columns) * (cellHeight + label + 8);
        p.drawText(QRect(x, y, cellWidth, label), Qt::AlignLeft | Qt::AlignVCenter, shots[i].first);
        p.drawImage(QPoint(x, y + label), shots[i].second);
    }
    return sheet;
}
} // namespace

int main(int argc, char *argv[])
{
    // Must come before QGuiApplication, which picks its platform plugin when constructed. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    Fonts::installApplicationFont();

    QString outDir = QStringLiteral("gallery-out");
    QString only;
    bool windows = false;
    // Taken from the application, not argv, because Qt has removed its own options such as
    // -platform here.
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        // Without a name after it, --only falls through to the usage branch.
        if (args[i] == QLatin1String("--only") && i + 1 < args.size()) {
            only = args[++i];
        } else if (args[i] == QLatin1String("--windows")) {
            windows = true;
        } else if (args[i].startsWith(QLatin1Char('-'))) {
            // An unknown option is no folder name: say how to call it and make nothing.
            std::fprintf(stderr, "usage: corvane_gallery [OUTPUT-FOLDER] [--only NAME] [--windows]\n");
            return args[i] == QLatin1String("--help") ? 0 : 2;
        } else {
            outDir = args[i];
        }
    }
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    QString markdown =
        QStringLiteral("# Corvane gallery\n\nEach page in every skin; `NAME.png` shows them side by side.\n\n");
    QString html = QStringLiteral("<!doctype html><meta charset=utf-8><title>Corvane gallery</title>"
                                  "<style>body{font-family:sans-serif;background:#222;color:#eee}"
                                  "img{max-width:100%;border:1px solid #444}td{vertical-align:top;padding:6px}</style>"
                                  "<h1>Corvane gallery</h1>");
    int failures = 0;
    // One engine serves all pictures, so QML types loaded for one page can be reused by the next.
    for (const Shot &page : windows ? windowShots() : pageShots()) {
        const QString name = page.name;
        if (!only.isEmpty() && name != only)
            continue;
        QList<QPair<QString, QImage>> shots;
        markdown += QStringLiteral("## %1\n\n![%1](%1.png)\n\n").arg(name);
        html += QStringLiteral("<h2 id=%1>%1</h2><p><a href=\"%1.png\">all skins</a></p><table><tr>").arg(name);
        int column = 0;
        for (const Variant &variant : variants) {
            QString error;
            const QImage image = render(engine, page, variant, &error);
            const QString file = QStringLiteral("%1-%2.png").arg(name, QString::fromLatin1(variant.name));
            // A failed picture is skipped before the index is extended, so the index does not link
            // to it, and the other variants still run.
            if (image.isNull() || !image.save(QDir(outDir).filePath(file))) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(file),
                             qPrintable(error.isEmpty() ? QStringLiteral("not saved") : error));
                ++failures;
                continue;
            }
            shots.append({QString::fromLatin1(variant.name), image});
            markdown += QStringLiteral("- [%1](%2)\n").arg(QString::fromLatin1(variant.name), file);
            html += QStringLiteral("<td>%1<br><a href=\"%2\"><img src=\"%2\"></a></td>")
                        .arg(QString::fromLatin1(variant.name), file);
            if (++column % 2 == 0)
                html += QStringLiteral("</tr><tr>");
        }
        html += QStringLiteral("</tr></table>");
        markdown += QLatin1Char('\n');
        if (!shots.isEmpty())
            contactSheet(shots).save(QDir(outDir).filePath(name + QStringLiteral(".png")));
        std::printf("%s: %lld pictures\n", qPrintable(name), qlonglong(shots.size()));
    }

    // Replaces an earlier file: after a run with --only the index covers that page alone, while
    // older pictures stay in the folder.
    const auto write = [&](const QString &file, const QString &text) {
        QFile f(QDir(outDir).filePath(file));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    };
    write(QStringLiteral("index.md"), markdown);
    write(QStringLiteral("index.html"), html);
    return failures == 0 ? 0 : 1;
}
