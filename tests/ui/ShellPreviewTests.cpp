/*
 * Drives a QML-built preview through scan, clean and undo, checking the controllers' counts
 * against the files on disk. Cleaning and restoring report their end by signal, so the test waits
 * on each before it looks at the folders.
 */
#include "testkit/ShellPreview.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int waitLimit = 30'000; // ms; a ceiling for a hung test, never a measurement

// Null when the QML fails to build or its root is another type, so assert the result before use.
// The engine must outlive the returned object.
std::unique_ptr<ShellPreview> junkPreview(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import CorvaneTestKit\nShellPreview { content: \"junk\" }", QUrl());
    return std::unique_ptr<ShellPreview>(qobject_cast<ShellPreview *>(component.create()));
}

QStringList entries(const QString &folder)
{
    // Hidden entries count too, so a leftover dotfile would fail the size and emptiness checks.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// The junk preview scans only its fixture home, and its cleans and undos stay inside the
// preview's own Trash folder.
TEST(ShellPreviewJunk, ScanCleanAndUndoStayInsideTheFixture)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto preview = junkPreview(engine);
    ASSERT_TRUE(preview);
    ScanController *scan = preview->shell()->scanController();
    CleanController *clean = preview->shell()->cleanController();

    ASSERT_TRUE(preview->scanNow());
    ASSERT_EQ(scan->itemCount(), ShellPreview::junkItemCount());
    for (const JunkItem &item : scan->items())
        EXPECT_TRUE(item.url.startsWith(preview->home() + QLatin1Char('/'))) << item.url.toStdString();

    // A separate list, so the five paths can still be checked after the clean has dropped them
    // from the scan.
    const QList<JunkItem> chosen = scan->items().mid(0, 5);
    scan->setSelected(true, chosen);
    clean->prepareClean();
    ASSERT_TRUE(clean->hasPendingPlan());
    ASSERT_EQ(clean->pendingAllowedCount(), 5);
    QSignalSpy cleaned(clean, &CleanController::cleanFinished);
    clean->confirmClean();
    // wait() sees only signals emitted after it is called; a finish emitted inside confirmClean()
    // would time out here.
    ASSERT_TRUE(cleaned.wait(waitLimit));
    EXPECT_EQ(scan->itemCount(), ShellPreview::junkItemCount() - 5);
    EXPECT_EQ(entries(preview->trashFolder() + QStringLiteral("/files")).size(), 5);
    for (const JunkItem &item : chosen)
        EXPECT_FALSE(QFileInfo::exists(item.url)) << item.url.toStdString();

    QSignalSpy restored(clean, &CleanController::restoreFinished);
    clean->undoLastOperation();
    ASSERT_TRUE(restored.wait(waitLimit));
    for (const JunkItem &item : chosen)
        EXPECT_TRUE(QFileInfo::exists(item.url)) << item.url.toStdString();
    // Empty again means undo moved the five files back rather than copying them.
    EXPECT_TRUE(entries(preview->trashFolder() + QStringLiteral("/files")).isEmpty());
}
