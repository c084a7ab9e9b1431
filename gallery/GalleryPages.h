/*
 * Holds the pages to render as constant data, so a picture is added by adding a row. pageShots()
 * in gallery/main.cpp copies the rows in order, and render() there loads the QML and sizes a
 * window from the two numbers. Row order is therefore also the order of the sections in the
 * generated index. The same QML may stand in several rows at different sizes, because the name
 * tells pictures apart, not the URL.
 */
#pragma once

// Every picture of the gallery: one line per page. `qml` is a resource URL of a QML file
// whose root item fills the window; a height of 0 takes the page's implicit height.
struct GalleryPage
{
    // Stem of the output files, heading in the index and the exact text that --only compares. It
    // must be unique, also once a variant name is added: a page called "panel" would write
    // panel-eva.png for the eva skin, which is already the contact sheet of "panel-eva". It is
    // decoded as Latin-1, so keep to ASCII.
    const char *name;
    // The root must be a QQuickItem; with another root type render() gives up and the picture
    // counts as failed.
    const char *qml;
    // Applied before the implicit height is read, so wrapped text is measured at this width.
    int width;
    // With 0 the page is laid out at a provisional height of 400 and then set to its
    // implicitHeight, rounded up. Such a page needs a real implicitHeight, or it ends up 1 pixel
    // high.
    int height;
};

// Being inline, the table is one object however many sources include this header. Its length comes
// from the rows, and the range loop in pageShots() needs no count to be kept in step.
inline constexpr GalleryPage galleryPages[] = {
    {"palette", "qrc:/qt/qml/CorvaneGallery/pages/PalettePage.qml", 760, 0},
    {"buttons", "qrc:/qt/qml/CorvaneGallery/pages/ButtonsPage.qml", 760, 0},
    {"badges", "qrc:/qt/qml/CorvaneGallery/pages/BadgesPage.qml", 760, 0},
    {"progress", "qrc:/qt/qml/CorvaneGallery/pages/ProgressPage.qml", 760, 0},
    {"cards", "qrc:/qt/qml/CorvaneGallery/pages/CardsPage.qml", 760, 0},
    {"background", "qrc:/qt/qml/CorvaneGallery/pages/BackgroundPage.qml", 760, 420},
    {"background-hazard", "qrc:/qt/qml/CorvaneGallery/pages/BackgroundHazardPage.qml", 760, 420},
    {"backdrops", "qrc:/qt/qml/CorvaneGallery/pages/BackdropsPage.qml", 760, 0},
    {"status-bar", "qrc:/qt/qml/CorvaneGallery/pages/StatusBarPage.qml", 900, 0},
    {"sheet-chrome", "qrc:/qt/qml/CorvaneGallery/pages/SheetChromePage.qml", 760, 0},
    {"scan-sweep", "qrc:/qt/qml/CorvaneGallery/pages/ScanSweepPage.qml", 760, 0},
    {"segmented", "qrc:/qt/qml/CorvaneGallery/pages/SegmentedPage.qml", 760, 0},
    {"confirm-dialog", "qrc:/qt/qml/CorvaneGallery/pages/ConfirmDialogPage.qml", 760, 0},
    {"overview-theme", "qrc:/qt/qml/CorvaneGallery/pages/OverviewThemePage.qml", 760, 0},
    {"overview-shapes", "qrc:/qt/qml/CorvaneGallery/pages/OverviewShapesPage.qml", 760, 0},
    {"overview-panels", "qrc:/qt/qml/CorvaneGallery/pages/OverviewPanelsPage.qml", 760, 0},
    {"overview-gauge", "qrc:/qt/qml/CorvaneGallery/pages/OverviewGaugePage.qml", 760, 0},
    {"shell-main", "qrc:/qt/qml/CorvaneGallery/pages/ShellMainPage.qml", 1080, 700},
    {"shell-about", "qrc:/qt/qml/CorvaneGallery/pages/ShellAboutPage.qml", 430, 0},
    {"results", "qrc:/qt/qml/CorvaneGallery/pages/ResultsPage.qml", 1080, 700},
    {"overview", "qrc:/qt/qml/CorvaneGallery/pages/OverviewPage.qml", 864, 0},
    {"overview-scanning", "qrc:/qt/qml/CorvaneGallery/pages/OverviewPageScanning.qml", 864, 0},
    {"result-parts", "qrc:/qt/qml/CorvaneGallery/pages/ResultPartsPage.qml", 1080, 0},
    {"history", "qrc:/qt/qml/CorvaneGallery/pages/HistoryPage.qml", 864, 640},
    {"history-menu", "qrc:/qt/qml/CorvaneGallery/pages/HistoryMenuPage.qml", 864, 640},
    {"history-empty", "qrc:/qt/qml/CorvaneGallery/pages/HistoryEmptyPage.qml", 864, 420},
    {"duplicates", "qrc:/qt/qml/CorvaneGallery/pages/DuplicatesPage.qml", 880, 900},
    {"duplicates-idle", "qrc:/qt/qml/CorvaneGallery/pages/DuplicatesIdlePage.qml", 880, 700},
    {"duplicates-empty", "qrc:/qt/qml/CorvaneGallery/pages/DuplicatesEmptyPage.qml", 880, 700},
    {"duplicate-preview", "qrc:/qt/qml/CorvaneGallery/pages/DuplicatePreviewSheetPage.qml", 820, 0},
    {"duplicate-unlock", "qrc:/qt/qml/CorvaneGallery/pages/DuplicateUnlockSheetPage.qml", 680, 0},
    {"panel-blocks", "qrc:/qt/qml/CorvaneGallery/pages/PanelBlocksPage.qml", 520, 0},
    {"panel-cards", "qrc:/qt/qml/CorvaneGallery/pages/PanelCardsPage.qml", 740, 0},
    {"panel-ring", "qrc:/qt/qml/CorvaneGallery/pages/PanelRingPage.qml", 740, 0},
    {"panel-list", "qrc:/qt/qml/CorvaneGallery/pages/PanelListPage.qml", 740, 0},
    {"panel-compact", "qrc:/qt/qml/CorvaneGallery/pages/PanelCompactPage.qml", 740, 0},
    {"panel-cyberpunk", "qrc:/qt/qml/CorvaneGallery/pages/PanelCyberpunkPage.qml", 740, 0},
    {"panel-eva", "qrc:/qt/qml/CorvaneGallery/pages/PanelEvaPage.qml", 740, 0},
    {"panel-style-settings", "qrc:/qt/qml/CorvaneGallery/pages/PanelStyleSettingsPage.qml", 864, 900},
    {"menu-bar-panel", "qrc:/qt/qml/CorvaneGallery/pages/MenuBarPanelPage.qml", 664, 0},
    {"monitor", "qrc:/qt/qml/CorvaneGallery/pages/MonitorPage.qml", 880, 2600},
    {"monitor-compact", "qrc:/qt/qml/CorvaneGallery/pages/MonitorModulesCompactPage.qml", 420, 0},
    {"monitor-controls", "qrc:/qt/qml/CorvaneGallery/pages/MonitorModuleControlsPage.qml", 780, 0},
    // The main window at its minimum size and at a common laptop size.
    {"window-overview-1000x690", "qrc:/qt/qml/CorvaneGallery/pages/WindowOverviewPage.qml", 1000, 690},
    {"window-overview-1440x900", "qrc:/qt/qml/CorvaneGallery/pages/WindowOverviewPage.qml", 1440, 900},
    {"window-results-1000x690", "qrc:/qt/qml/CorvaneGallery/pages/WindowResultsPage.qml", 1000, 690},
    {"window-results-1440x900", "qrc:/qt/qml/CorvaneGallery/pages/WindowResultsPage.qml", 1440, 900},
    {"window-history-1000x690", "qrc:/qt/qml/CorvaneGallery/pages/WindowHistoryPage.qml", 1000, 690},
    {"window-history-1440x900", "qrc:/qt/qml/CorvaneGallery/pages/WindowHistoryPage.qml", 1440, 900},
    {"window-duplicates-1000x690", "qrc:/qt/qml/CorvaneGallery/pages/WindowDuplicatesPage.qml", 1000, 690},
    {"window-duplicates-1440x900", "qrc:/qt/qml/CorvaneGallery/pages/WindowDuplicatesPage.qml", 1440, 900},
};
