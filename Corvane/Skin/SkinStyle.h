#pragma once

#include "Models/AppSkin.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The corner shape of skinned controls.
struct ControlShape
{
    // continuousRect: a rounded rectangle whose corners ease into the sides.
    enum class Kind { rectangle, roundedRect, chamfer, resonanceCut, continuousRect };
    Kind kind = Kind::rectangle;
    qreal radius = 0;
    qreal cut = 0;
};

// Shapes of page items that the desktop look rounds in its own way and the console looks
// draw in the control shape: selectable tiles (app cards, the groups of a mode switch) and
// the main button of an action bar; the corner radius of a menu's entries.
struct ItemShapes
{
    ControlShape tile;
    ControlShape action;
    qreal menuEntryRadius;
};

// Chrome of skinned cards.
struct CardStyle
{
    enum class Surface { frosted, panel, cutPanel };
    enum class Fittings { none, rivets, screws };
    Surface surface = Surface::panel;
    bool brackets = false; // corner brackets, upper-left and lower-right
    bool sideBar = false;  // accent bar along the leading edge
    bool ticks = false;    // short accent ticks in two corners
    Fittings fittings = Fittings::none;
    qreal fittingInset = 0;
    bool topRule = false;  // accent rule along the top edge
    bool innerRim = false; // accent rim inside the edge
};

// Text sizes in pixels by role. Pages ask for a role, never for a number. No role here bears
// the name of one of the desktop's named text styles: those have roles of their own
// (`NamedTextStyles`), with the desktop's size and weight.
struct TextSizes
{
    int fine;       // 8: fine print on dense plates
    int tag;        // 9: tags, rulers, small caps labels
    int small;      // 10: captions and console rails
    int secondary;  // 11: secondary lines
    int running;    // 12: running text
    int emphasis;   // 13: emphasized text, row titles
    int section;    // 14: section headings
    int cardTitle;  // 15: card titles
    int heading;    // 17
    int prominent;  // 20
    int pageFigure; // 22: page-level figures and titles
    int pageTitle;  // 27: page titles
};

// One of the desktop's named text styles: its size in pixels and its CSS weight (400 regular,
// 500 medium, 700 bold).
struct TextStyle
{
    int size;
    int weight;
};

// The desktop's named text styles, as the pages' drawings name them.
struct NamedTextStyles
{
    TextStyle largeTitle;  // 26
    TextStyle title;       // 22
    TextStyle title2;      // 17
    TextStyle title3;      // 15
    TextStyle headline;    // 13 bold
    TextStyle body;        // 13
    TextStyle callout;     // 12
    TextStyle subheadline; // 11
    TextStyle footnote;    // 10
    TextStyle caption;     // 10
    TextStyle caption2;    // 10 medium
};

// Sizes in pixels of single displays that sit outside the role scale, by name: the miniatures
// of the skin and panel pickers, package tags, large figures and a few titles of their own.
// Reals, since a few tags sit between two whole sizes.
struct DisplaySizes
{
    qreal miniatureFine;  // 5: fine print of the skin miniatures
    qreal mockCaption;    // 5.5: the gauge caption of the panel-style mocks
    qreal miniatureSmall; // 6: labels of the miniatures, the panel scan button's engine tag
    qreal mockLabel;      // 6.5: labels and small figures of the panel-style mocks
    qreal miniature;      // 7: texts of the miniatures
    qreal badge;          // 7.5: a package row's source badge
    qreal pill;           // 8.5: small tags
    qreal lastScanLabel;  // 10.5: the classic panel's last-scan label
    qreal figureSmall;    // 16: counters, a card's second figure, the history date
    qreal sheetHeading;   // 18: headings of state panels and sheets
    qreal chipFigure;     // 19: the history statistics' figures, the classic panel's scan total,
                          // the browser preview's title
    qreal detailTitle;    // 21: the package detail's name
    qreal sheetFigure;    // 23: figures of the deletion sheet
    qreal stepTitle;      // 25: the permission step's title
    qreal figure;         // 26: large figures, the scan step's title
    qreal figureLarge;    // 28: the capacity figure, the closing step's title, the overview's title
    qreal welcomeTitle;   // 30: the welcome step's title
    qreal aboutTitle;     // 32: the product name in the about window, a device backup's size
    qreal heroSerifTitle; // 34: the overview's serif title (sync terminal)
    qreal backupTotal;    // 36: the total of the device backups
};

// The page frame: margins around the content and the size of the page title. Most pages
// use the plain values; the named ones keep the pages that were laid out with them.
struct PageLayout
{
    qreal margin;           // 24: scrolling pages
    qreal listMargin;       // 20: pages whose list fills the window (history, packages)
    qreal formMargin;       // 22: the settings form and the Trash
    qreal maximumWidth;     // 900: the column of scrolling pages
    int titleSize;          // 27
    int compactTitleSize;   // 26: the monitor and the settings
    int prominentTitleSize; // 28: the results list
    qreal columnsMargin;    // 0: pages whose columns reach the window's edges (the results)
};

// The desktop alert that asks before an action: the room around its content, the gap between
// its sign, texts and buttons, the sign's size (a destructive alert shows the caution sign),
// its width and its title's size and weight (a CSS weight, 400 regular to 700 bold).
struct AlertLayout
{
    qreal padding;
    qreal spacing;
    qreal iconSize;
    qreal width;
    int titleSize;
    int titleWeight;
};

// Type designs ("default", "rounded", "monospaced", "serif") by text role.
struct SkinTypography
{
    const char *dialogTitle; // confirmation dialog title
    const char *body;        // dialog message, overview button labels
    const char *figure;      // the overview gauge's large figure
    const char *page;        // running text of the pages
    const char *title;       // page titles and panel headlines
    const char *hero;        // the overview's large title
    const char *label;       // labels and captions of the application's chrome
};

// The dress of the pages: the overview's rail and kicker texts, the scan panel's heading and
// its alignment, room under the overview, the corner radius of category tiles.
struct PageDress
{
    const char *rail;
    const char *kicker;
    const char *heading;
    bool headingTrailing;
    qreal extraBottomPadding;
    qreal tileRadius;
};

// Decoration designs a skin chooses for the sidebar, the overview page and the drop-down
// panel (plain and console dress the standard panel; neon and sync terminal have panels of
// their own under the cards style).
struct SkinDecor
{
    enum class Sidebar { plain, console, neon, syncTerminal };
    enum class Overview { themed, brass, neon, syncTerminal, resonance };
    enum class Panel { plain, console, neon, syncTerminal };
    Sidebar sidebar;
    Overview overview;
    bool console;       // console chrome: rails, kickers, "//" captions, status lines
    bool lightOnAccent; // white labels on accent-filled overview buttons
    Panel panel;
};

// How pages draw their controls and confirmations: the desktop's own look (rounded controls,
// steppers, plain menus, an alert for a confirmation) or the console look (cut shapes, status
// lines, the skinned confirmation dialog).
struct PageControls
{
    enum class Design { desktop, console };
    Design controls;
    Design confirmation;
};

// The custom segmented control (classic shows the native picker instead).
struct SegmentedStyle
{
    enum class Marker { none, bottomBar, leadingBar, cornerDots, centredBar, innerOutline, diamond };
    qreal radius;    // outline corner radius (when there is no cut)
    qreal cut;       // outline corner cut, limited to half the shorter side
    qreal spacing;   // between segments
    Marker marker;   // on the chosen segment
    bool monospaced; // segment titles
    bool ruler;      // tick ruler along the bottom of the track
};

// Shapes of the overview kit: SkinSurface shapes with their radius and cut.
struct OverviewShape
{
    int shape; // SkinSurface::Shape
    qreal radius;
    qreal cut;
};
struct OverviewStyle
{
    OverviewShape panel;
    qreal heroCut; // the panel's cut on a hero panel (cut shapes only)
    qreal panelStrokeWidth;
    OverviewShape primary;
    bool primaryGradient; // a vertical accent gradient rather than a flat accent fill
    bool primaryShadow;   // a dark drop shadow under the primary button
    qreal secondaryRadius;
    qreal secondaryStrokeOpacity;
    OverviewShape history;
};

// Everything per skin that is not a colour: shapes, glyphs, counts, words, type and dress.
// Colours stay in SkinPaletteRecord, reached through the same environment (Skin.palette).
struct SkinStyleRecord
{
    ControlShape controlShape;
    const char *primaryGlyph; // leading glyph of primary buttons
    bool primaryGlow;         // primary buttons glow in the accent
    int progressSegments;     // segmented progress bar
    qreal progressBarHeight;
    const char *statusGlyph; // console status bar
    const char *stateWord;
    int backdrop;   // SkinBackdrop.Design of the page background
    bool scanSweep; // the page background carries the moving scan band
    CardStyle card;
    SegmentedStyle segmented;
    OverviewStyle overview;
    SkinTypography typography;
    TextSizes sizes;
    NamedTextStyles styles;
    DisplaySizes display;
    PageLayout page;
    PageDress dress;
    SkinDecor decor;
    PageControls pageControls;
    ItemShapes items;
    AlertLayout alert;
};

const SkinStyleRecord &styleRecord(AppSkin skin);
ControlShape controlShape(AppSkin skin);

const SegmentedStyle &segmentedStyle(AppSkin skin);

const SkinTypography &typography(AppSkin skin);

const OverviewStyle &overviewStyle(AppSkin skin);

// The ring around the control that holds the keyboard focus: its outline (a SkinSurface
// shape with radius and cut), its line, how far it stands outside the control, how strongly
// it takes the accent and whether it glows.
struct FocusRingStyle
{
    int shape; // SkinSurface::Shape
    qreal radius;
    qreal cut;
    qreal width;
    qreal offset;
    qreal opacity;
    bool glow;
};

const FocusRingStyle &focusRingStyle(AppSkin skin);

// Text sizes by role as QML sees them: `font.pixelSize: Skin.style.size.running`.
class SkinTextSizes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.style.size")

    Q_PROPERTY(int fine READ fine CONSTANT)
    Q_PROPERTY(int tag READ tag CONSTANT)
    Q_PROPERTY(int small READ small CONSTANT)
    Q_PROPERTY(int secondary READ secondary CONSTANT)
    Q_PROPERTY(int running READ running CONSTANT)
    Q_PROPERTY(int emphasis READ emphasis CONSTANT)
    Q_PROPERTY(int section READ section CONSTANT)
    Q_PROPERTY(int cardTitle READ cardTitle CONSTANT)
    Q_PROPERTY(int heading READ heading CONSTANT)
    Q_PROPERTY(int prominent READ prominent CONSTANT)
    Q_PROPERTY(int pageFigure READ pageFigure CONSTANT)
    Q_PROPERTY(int pageTitle READ pageTitle CONSTANT)

public:
    SkinTextSizes(const TextSizes &sizes, QObject *parent) : QObject(parent), m_sizes(sizes) { }

    int fine() const { return m_sizes.fine; }
    int tag() const { return m_sizes.tag; }
    int small() const { return m_sizes.small; }
    int secondary() const { return m_sizes.secondary; }
    int running() const { return m_sizes.running; }
    int emphasis() const { return m_sizes.emphasis; }
    int section() const { return m_sizes.section; }
    int cardTitle() const { return m_sizes.cardTitle; }
    int heading() const { return m_sizes.heading; }
    int prominent() const { return m_sizes.prominent; }
    int pageFigure() const { return m_sizes.pageFigure; }
    int pageTitle() const { return m_sizes.pageTitle; }

private:
    TextSizes m_sizes;
};

// One named text style as QML sees it:
// `font.pixelSize: Skin.style.text.callout.size; font.weight: Skin.style.text.callout.weight`.
class SkinTextStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.style.text")

    Q_PROPERTY(int size READ size CONSTANT)
    Q_PROPERTY(int weight READ weight CONSTANT)

public:
    SkinTextStyle(const TextStyle &style, QObject *parent) : QObject(parent), m_style(style) { }

    int size() const { return m_style.size; }
    int weight() const { return m_style.weight; }

private:
    TextStyle m_style;
};

// The named text styles as QML sees them: `Skin.style.text.caption2`.
class SkinNamedTextStyles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.style.text")

    Q_PROPERTY(SkinTextStyle *largeTitle READ largeTitle CONSTANT)
    Q_PROPERTY(SkinTextStyle *title READ title CONSTANT)
    Q_PROPERTY(SkinTextStyle *title2 READ title2 CONSTANT)
    Q_PROPERTY(SkinTextStyle *title3 READ title3 CONSTANT)
    Q_PROPERTY(SkinTextStyle *headline READ headline CONSTANT)
    Q_PROPERTY(SkinTextStyle *body READ body CONSTANT)
    Q_PROPERTY(SkinTextStyle *callout READ callout CONSTANT)
    Q_PROPERTY(SkinTextStyle *subheadline READ subheadline CONSTANT)
    Q_PROPERTY(SkinTextStyle *footnote READ footnote CONSTANT)
    Q_PROPERTY(SkinTextStyle *caption READ caption CONSTANT)
    Q_PROPERTY(SkinTextStyle *caption2 READ caption2 CONSTANT)

public:
    SkinNamedTextStyles(const NamedTextStyles &styles, QObject *parent)
        : QObject(parent),
          m_largeTitle(new SkinTextStyle(styles.largeTitle, this)),
          m_title(new SkinTextStyle(styles.title, this)),
          m_title2(new SkinTextStyle(styles.title2, this)),
          m_title3(new SkinTextStyle(styles.title3, this)),
          m_headline(new SkinTextStyle(styles.headline, this)),
          m_body(new SkinTextStyle(styles.body, this)),
          m_callout(new SkinTextStyle(styles.callout, this)),
          m_subheadline(new SkinTextStyle(styles.subheadline, this)),
          m_footnote(new SkinTextStyle(styles.footnote, this)),
          m_caption(new SkinTextStyle(styles.caption, this)),
          m_caption2(new SkinTextStyle(styles.caption2, this))
    { }

    SkinTextStyle *largeTitle() const { return m_largeTitle; }
    SkinTextStyle *title() const { return m_title; }
    SkinTextStyle *title2() const { return m_title2; }
    SkinTextStyle *title3() const { return m_title3; }
    SkinTextStyle *headline() const { return m_headline; }
    SkinTextStyle *body() const { return m_body; }
    SkinTextStyle *callout() const { return m_callout; }
    SkinTextStyle *subheadline() const { return m_subheadline; }
    SkinTextStyle *footnote() const { return m_footnote; }
    SkinTextStyle *caption() const { return m_caption; }
    SkinTextStyle *caption2() const { return m_caption2; }

private:
    SkinTextStyle *m_largeTitle;
    SkinTextStyle *m_title;
    SkinTextStyle *m_title2;
    SkinTextStyle *m_title3;
    SkinTextStyle *m_headline;
    SkinTextStyle *m_body;
    SkinTextStyle *m_callout;
    SkinTextStyle *m_subheadline;
    SkinTextStyle *m_footnote;
    SkinTextStyle *m_caption;
    SkinTextStyle *m_caption2;
};

// One-off display sizes as QML sees them: `font.pixelSize: Skin.style.display.figure`.
class SkinDisplaySizes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.style.display")

    Q_PROPERTY(qreal miniatureFine MEMBER m_miniatureFine CONSTANT)
    Q_PROPERTY(qreal mockCaption MEMBER m_mockCaption CONSTANT)
    Q_PROPERTY(qreal miniatureSmall MEMBER m_miniatureSmall CONSTANT)
    Q_PROPERTY(qreal mockLabel MEMBER m_mockLabel CONSTANT)
    Q_PROPERTY(qreal miniature MEMBER m_miniature CONSTANT)
    Q_PROPERTY(qreal badge MEMBER m_badge CONSTANT)
    Q_PROPERTY(qreal pill MEMBER m_pill CONSTANT)
    Q_PROPERTY(qreal lastScanLabel MEMBER m_lastScanLabel CONSTANT)
    Q_PROPERTY(qreal figureSmall MEMBER m_figureSmall CONSTANT)
    Q_PROPERTY(qreal sheetHeading MEMBER m_sheetHeading CONSTANT)
    Q_PROPERTY(qreal chipFigure MEMBER m_chipFigure CONSTANT)
    Q_PROPERTY(qreal detailTitle MEMBER m_detailTitle CONSTANT)
    Q_PROPERTY(qreal sheetFigure MEMBER m_sheetFigure CONSTANT)
    Q_PROPERTY(qreal stepTitle MEMBER m_stepTitle CONSTANT)
    Q_PROPERTY(qreal figure MEMBER m_figure CONSTANT)
    Q_PROPERTY(qreal figureLarge MEMBER m_figureLarge CONSTANT)
    Q_PROPERTY(qreal welcomeTitle MEMBER m_welcomeTitle CONSTANT)
    Q_PROPERTY(qreal aboutTitle MEMBER m_aboutTitle CONSTANT)
    Q_PROPERTY(qreal heroSerifTitle MEMBER m_heroSerifTitle CONSTANT)
    Q_PROPERTY(qreal backupTotal MEMBER m_backupTotal CONSTANT)

public:
    SkinDisplaySizes(const DisplaySizes &sizes, QObject *parent)
        : QObject(parent),
          m_miniatureFine(sizes.miniatureFine),
          m_mockCaption(sizes.mockCaption),
          m_miniatureSmall(sizes.miniatureSmall),
          m_mockLabel(sizes.mockLabel),
          m_miniature(sizes.miniature),
          m_badge(sizes.badge),
          m_pill(sizes.pill),
          m_lastScanLabel(sizes.lastScanLabel),
          m_figureSmall(sizes.figureSmall),
          m_sheetHeading(sizes.sheetHeading),
          m_chipFigure(sizes.chipFigure),
          m_detailTitle(sizes.detailTitle),
          m_sheetFigure(sizes.sheetFigure),
          m_stepTitle(sizes.stepTitle),
          m_figure(sizes.figure),
          m_figureLarge(sizes.figureLarge),
          m_welcomeTitle(sizes.welcomeTitle),
          m_aboutTitle(sizes.aboutTitle),
          m_heroSerifTitle(sizes.heroSerifTitle),
          m_backupTotal(sizes.backupTotal)
    { }

private:
    qreal m_miniatureFine, m_mockCaption, m_miniatureSmall, m_mockLabel, m_miniature, m_badge, m_pill, m_lastScanLabel,
        m_figureSmall, m_sheetHeading, m_chipFigure, m_detailTitle, m_sheetFigure, m_stepTitle, m_figure, m_figureLarge,
        m_welcomeTitle, m_aboutTitle, m_heroSerifTitle, m_backupTotal;
};

// The page frame as QML sees it (Skin.style.page), read by SkinPage.
class SkinPageLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.style.page")

    Q_PROPERTY(qreal margin READ margin CONSTANT)
    Q_PROPERTY(qreal listMargin READ listMargin CONSTANT)
    Q_PROPERTY(qreal formMargin READ formMargin CONSTANT)
    Q_PROPERTY(qreal maximumWidth READ maximumWidth CONSTANT)
    Q_PROPERTY(int titleSize READ titleSize CONSTANT)
    Q_PROPERTY(int compactTitleSize READ compactTitleSize CONSTANT)
    Q_PROPERTY(int prominentTitleSize READ prominentTitleSize CONSTANT)
    Q_PROPERTY(qreal columnsMargin READ columnsMargin CONSTANT)

public:
    SkinPageLayout(const PageLayout &layout, QObject *parent) : QObject(parent), m_layout(layout) { }

    qreal margin() const { return m_layout.margin; }
    qreal listMargin() const { return m_layout.listMargin; }
    qreal formMargin() const { return m_layout.formMargin; }
    qreal maximumWidth() const { return m_layout.maximumWidth; }
    int titleSize() const { return m_layout.titleSize; }
    int compactTitleSize() const { return m_layout.compactTitleSize; }
    int prominentTitleSize() const { return m_layout.prominentTitleSize; }
    qreal columnsMargin() const { return m_layout.columnsMargin; }

private:
    PageLayout m_layout;
};

// The desktop alert as QML sees it (Skin.style.alert), read by SkinConfirmAlert.
class SkinAlertLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.style.alert")

    Q_PROPERTY(qreal padding READ padding CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal iconSize READ iconSize CONSTANT)
    Q_PROPERTY(qreal width READ width CONSTANT)
    Q_PROPERTY(int titleSize READ titleSize CONSTANT)
    Q_PROPERTY(int titleWeight READ titleWeight CONSTANT)

public:
    SkinAlertLayout(const AlertLayout &layout, QObject *parent) : QObject(parent), m_layout(layout) { }

    qreal padding() const { return m_layout.padding; }
    qreal spacing() const { return m_layout.spacing; }
    qreal iconSize() const { return m_layout.iconSize; }
    qreal width() const { return m_layout.width; }
    int titleSize() const { return m_layout.titleSize; }
    int titleWeight() const { return m_layout.titleWeight; }

private:
    AlertLayout m_layout;
};

// Font families by text role as QML sees them: `font.family: Skin.style.fonts.page`.
class SkinFonts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.style.fonts")

    Q_PROPERTY(QString page READ page CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hero READ hero CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString dialogTitle READ dialogTitle CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QString figure READ figure CONSTANT)
    Q_PROPERTY(bool monospacedPage READ monospacedPage CONSTANT)

public:
    SkinFonts(const SkinTypography &typography, QObject *parent) : QObject(parent), m_typography(typography) { }

    QString page() const { return family(m_typography.page); }
    QString title() const { return family(m_typography.title); }
    QString hero() const { return family(m_typography.hero); }
    QString label() const { return family(m_typography.label); }
    QString dialogTitle() const { return family(m_typography.dialogTitle); }
    QString body() const { return family(m_typography.body); }
    QString figure() const { return family(m_typography.figure); }
    bool monospacedPage() const;

    static QString family(const char *design);

private:
    SkinTypography m_typography;
};

// The per-skin constants as QML sees them (Skin.style).
class SkinStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.style")

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(bool isClassic READ isClassic CONSTANT)
    Q_PROPERTY(bool hasHazardStripes READ hasHazardStripes CONSTANT)
    Q_PROPERTY(bool isMechanical READ isMechanical CONSTANT)
    Q_PROPERTY(int controlShape READ controlShapeKind CONSTANT)
    Q_PROPERTY(qreal controlRadius READ controlRadius CONSTANT)
    Q_PROPERTY(qreal controlCut READ controlCut CONSTANT)
    // Selectable tiles and action-bar buttons (ItemShapes): a SkinSurface shape, its radius
    // and its cut.
    Q_PROPERTY(int tileShape READ tileShapeKind CONSTANT)
    Q_PROPERTY(qreal tileShapeRadius READ tileShapeRadius CONSTANT)
    Q_PROPERTY(qreal tileShapeCut READ tileShapeCut CONSTANT)
    Q_PROPERTY(int actionShape READ actionShapeKind CONSTANT)
    Q_PROPERTY(qreal actionShapeRadius READ actionShapeRadius CONSTANT)
    Q_PROPERTY(qreal actionShapeCut READ actionShapeCut CONSTANT)
    Q_PROPERTY(qreal menuEntryRadius READ menuEntryRadius CONSTANT)
    Q_PROPERTY(QString primaryGlyph READ primaryGlyph CONSTANT)
    Q_PROPERTY(bool primaryGlow READ primaryGlow CONSTANT)
    Q_PROPERTY(int progressSegments READ progressSegments CONSTANT)
    Q_PROPERTY(qreal progressBarHeight READ progressBarHeight CONSTANT)
    Q_PROPERTY(QString statusGlyph READ statusGlyph CONSTANT)
    Q_PROPERTY(QString stateWord READ stateWord CONSTANT)
    Q_PROPERTY(int backdrop READ backdrop CONSTANT)
    Q_PROPERTY(bool scanSweep READ scanSweep CONSTANT)
    Q_PROPERTY(CardSurface cardSurface READ cardSurface CONSTANT)
    Q_PROPERTY(bool cardBrackets READ cardBrackets CONSTANT)
    Q_PROPERTY(bool cardSideBar READ cardSideBar CONSTANT)
    Q_PROPERTY(bool cardTicks READ cardTicks CONSTANT)
    Q_PROPERTY(CardFittings cardFittings READ cardFittings CONSTANT)
    Q_PROPERTY(qreal cardFittingInset READ cardFittingInset CONSTANT)
    Q_PROPERTY(bool cardTopRule READ cardTopRule CONSTANT)
    Q_PROPERTY(bool cardInnerRim READ cardInnerRim CONSTANT)
    Q_PROPERTY(qreal segmentRadius READ segmentRadius CONSTANT)
    Q_PROPERTY(qreal segmentCut READ segmentCut CONSTANT)
    Q_PROPERTY(qreal segmentSpacing READ segmentSpacing CONSTANT)
    Q_PROPERTY(SegmentMarker segmentMarker READ segmentMarker CONSTANT)
    Q_PROPERTY(bool segmentMonospaced READ segmentMonospaced CONSTANT)
    Q_PROPERTY(bool segmentRuler READ segmentRuler CONSTANT)
    Q_PROPERTY(QString dialogTitleFont READ dialogTitleFont CONSTANT)
    Q_PROPERTY(QString bodyFont READ bodyFont CONSTANT)
    Q_PROPERTY(QString figureFont READ figureFont CONSTANT)
    Q_PROPERTY(int overviewPanelShape READ overviewPanelShape CONSTANT)
    Q_PROPERTY(qreal overviewPanelRadius READ overviewPanelRadius CONSTANT)
    Q_PROPERTY(qreal overviewPanelCut READ overviewPanelCut CONSTANT)
    Q_PROPERTY(qreal overviewHeroCut READ overviewHeroCut CONSTANT)
    Q_PROPERTY(qreal overviewPanelStrokeWidth READ overviewPanelStrokeWidth CONSTANT)
    Q_PROPERTY(int overviewPrimaryShape READ overviewPrimaryShape CONSTANT)
    Q_PROPERTY(qreal overviewPrimaryRadius READ overviewPrimaryRadius CONSTANT)
    Q_PROPERTY(qreal overviewPrimaryCut READ overviewPrimaryCut CONSTANT)
    Q_PROPERTY(bool overviewPrimaryGradient READ overviewPrimaryGradient CONSTANT)
    Q_PROPERTY(bool overviewPrimaryShadow READ overviewPrimaryShadow CONSTANT)
    Q_PROPERTY(qreal overviewSecondaryRadius READ overviewSecondaryRadius CONSTANT)
    Q_PROPERTY(qreal overviewSecondaryStrokeOpacity READ overviewSecondaryStrokeOpacity CONSTANT)
    Q_PROPERTY(int overviewHistoryShape READ overviewHistoryShape CONSTANT)
    Q_PROPERTY(qreal overviewHistoryRadius READ overviewHistoryRadius CONSTANT)
    Q_PROPERTY(qreal overviewHistoryCut READ overviewHistoryCut CONSTANT)
    Q_PROPERTY(SkinTextSizes *size READ size CONSTANT)
    Q_PROPERTY(SkinNamedTextStyles *text READ text CONSTANT)
    Q_PROPERTY(SkinFonts *fonts READ fonts CONSTANT)
    Q_PROPERTY(SkinDisplaySizes *display READ display CONSTANT)
    Q_PROPERTY(SkinPageLayout *page READ page CONSTANT)
    Q_PROPERTY(SkinAlertLayout *alert READ alert CONSTANT)
    Q_PROPERTY(PageDesign controlDesign READ controlDesign CONSTANT)
    Q_PROPERTY(PageDesign confirmationStyle READ confirmationStyle CONSTANT)
    Q_PROPERTY(QString railText READ railText CONSTANT)
    Q_PROPERTY(QString kickerText READ kickerText CONSTANT)
    Q_PROPERTY(QString panelHeading READ panelHeading CONSTANT)
    Q_PROPERTY(bool headingTrailing READ headingTrailing CONSTANT)
    Q_PROPERTY(qreal extraBottomPadding READ extraBottomPadding CONSTANT)
    Q_PROPERTY(qreal tileRadius READ tileRadius CONSTANT)
    Q_PROPERTY(SidebarDesign sidebarDesign READ sidebarDesign CONSTANT)
    Q_PROPERTY(OverviewDesign overviewDesign READ overviewDesign CONSTANT)
    Q_PROPERTY(PanelDesign panelDesign READ panelDesign CONSTANT)
    Q_PROPERTY(bool console READ console CONSTANT)
    Q_PROPERTY(bool lightOnAccent READ lightOnAccent CONSTANT)
    Q_PROPERTY(bool sectionMarks READ sectionMarks CONSTANT)
    Q_PROPERTY(QColor markColor READ markColor CONSTANT)
    Q_PROPERTY(int focusRingShape READ focusRingShape CONSTANT)
    Q_PROPERTY(qreal focusRingRadius READ focusRingRadius CONSTANT)
    Q_PROPERTY(qreal focusRingCut READ focusRingCut CONSTANT)
    Q_PROPERTY(qreal focusRingWidth READ focusRingWidth CONSTANT)
    Q_PROPERTY(qreal focusRingOffset READ focusRingOffset CONSTANT)
    Q_PROPERTY(qreal focusRingOpacity READ focusRingOpacity CONSTANT)
    Q_PROPERTY(bool focusRingGlow READ focusRingGlow CONSTANT)

public:
    enum CardSurface { FrostedCard, PanelCard, CutPanelCard };
    Q_ENUM(CardSurface)
    enum CardFittings { NoFittings, RivetFittings, ScrewFittings };
    Q_ENUM(CardFittings)
    enum SegmentMarker {
        NoMarker,
        BottomBarMarker,
        LeadingBarMarker,
        CornerDotsMarker,
        CentredBarMarker,
        InnerOutlineMarker,
        DiamondMarker
    };
    Q_ENUM(SegmentMarker)
    enum SidebarDesign { PlainSidebar, ConsoleSidebar, NeonSidebar, SyncTerminalSidebar };
    Q_ENUM(SidebarDesign)
    enum OverviewDesign { ThemedOverview, BrassOverview, NeonOverview, SyncTerminalOverview, ResonanceOverview };
    Q_ENUM(OverviewDesign)
    enum PanelDesign { PlainPanel, ConsolePanel, NeonPanel, SyncTerminalPanel };
    Q_ENUM(PanelDesign)
    enum PageDesign { DesktopDesign, ConsoleDesign };
    Q_ENUM(PageDesign)

    explicit SkinStyle(AppSkin skin, QObject *parent = nullptr);

    AppSkin skin() const { return m_skin; }
    QString name() const { return rawValue(m_skin); }
    QString title() const { return ::title(m_skin); }
    QString summary() const { return ::summary(m_skin); }
    bool isClassic() const { return m_skin == AppSkin::classic; }
    bool hasHazardStripes() const { return ::hasHazardStripes(m_skin); }
    bool isMechanical() const { return ::isMechanical(m_skin); }
    // A SkinSurface.Shape value.
    int controlShapeKind() const;
    qreal controlRadius() const { return styleRecord(m_skin).controlShape.radius; }
    qreal controlCut() const { return styleRecord(m_skin).controlShape.cut; }
    int tileShapeKind() const;
    qreal tileShapeRadius() const { return styleRecord(m_skin).items.tile.radius; }
    qreal tileShapeCut() const { return styleRecord(m_skin).items.tile.cut; }
    int actionShapeKind() const;
    qreal actionShapeRadius() const { return styleRecord(m_skin).items.action.radius; }
    qreal actionShapeCut() const { return styleRecord(m_skin).items.action.cut; }
    qreal menuEntryRadius() const { return styleRecord(m_skin).items.menuEntryRadius; }
    QString primaryGlyph() const { return QString::fromUtf8(styleRecord(m_skin).primaryGlyph); }
    bool primaryGlow() const { return styleRecord(m_skin).primaryGlow; }
    int progressSegments() const { return styleRecord(m_skin).progressSegments; }
    qreal progressBarHeight() const { return styleRecord(m_skin).progressBarHeight; }
    QString statusGlyph() const { return QString::fromUtf8(styleRecord(m_skin).statusGlyph); }
    QString stateWord() const { return QString::fromUtf8(styleRecord(m_skin).stateWord); }
    int backdrop() const { return styleRecord(m_skin).backdrop; }
    bool scanSweep() const { return styleRecord(m_skin).scanSweep; }
    CardSurface cardSurface() const { return CardSurface(int(styleRecord(m_skin).card.surface)); }
    bool cardBrackets() const { return styleRecord(m_skin).card.brackets; }
    bool cardSideBar() const { return styleRecord(m_skin).card.sideBar; }
    bool cardTicks() const { return styleRecord(m_skin).card.ticks; }
    CardFittings cardFittings() const { return CardFittings(int(styleRecord(m_skin).card.fittings)); }
    qreal cardFittingInset() const { return styleRecord(m_skin).card.fittingInset; }
    bool cardTopRule() const { return styleRecord(m_skin).card.topRule; }
    bool cardInnerRim() const { return styleRecord(m_skin).card.innerRim; }
    qreal segmentRadius() const { return segmentedStyle(m_skin).radius; }
    qreal segmentCut() const { return segmentedStyle(m_skin).cut; }
    qreal segmentSpacing() const { return segmentedStyle(m_skin).spacing; }
    SegmentMarker segmentMarker() const { return SegmentMarker(int(segmentedStyle(m_skin).marker)); }
    bool segmentMonospaced() const { return segmentedStyle(m_skin).monospaced; }
    bool segmentRuler() const { return segmentedStyle(m_skin).ruler; }
    QString dialogTitleFont() const;
    QString bodyFont() const;
    QString figureFont() const;
    int overviewPanelShape() const { return overviewStyle(m_skin).panel.shape; }
    qreal overviewPanelRadius() const { return overviewStyle(m_skin).panel.radius; }
    qreal overviewPanelCut() const { return overviewStyle(m_skin).panel.cut; }
    qreal overviewHeroCut() const { return overviewStyle(m_skin).heroCut; }
    qreal overviewPanelStrokeWidth() const { return overviewStyle(m_skin).panelStrokeWidth; }
    int overviewPrimaryShape() const { return overviewStyle(m_skin).primary.shape; }
    qreal overviewPrimaryRadius() const { return overviewStyle(m_skin).primary.radius; }
    qreal overviewPrimaryCut() const { return overviewStyle(m_skin).primary.cut; }
    bool overviewPrimaryGradient() const { return overviewStyle(m_skin).primaryGradient; }
    bool overviewPrimaryShadow() const { return overviewStyle(m_skin).primaryShadow; }
    qreal overviewSecondaryRadius() const { return overviewStyle(m_skin).secondaryRadius; }
    qreal overviewSecondaryStrokeOpacity() const { return overviewStyle(m_skin).secondaryStrokeOpacity; }
    int overviewHistoryShape() const { return overviewStyle(m_skin).history.shape; }
    qreal overviewHistoryRadius() const { return overviewStyle(m_skin).history.radius; }
    qreal overviewHistoryCut() const { return overviewStyle(m_skin).history.cut; }
    SkinTextSizes *size() const { return m_size; }
    SkinNamedTextStyles *text() const { return m_text; }
    SkinFonts *fonts() const { return m_fonts; }
    SkinDisplaySizes *display() const { return m_display; }
    SkinPageLayout *page() const { return m_page; }
    SkinAlertLayout *alert() const { return m_alert; }
    // The look of a page's controls (steppers, menus, chips, rows) and of its confirmations.
    PageDesign controlDesign() const { return PageDesign(int(styleRecord(m_skin).pageControls.controls)); }
    PageDesign confirmationStyle() const { return PageDesign(int(styleRecord(m_skin).pageControls.confirmation)); }
    QString railText() const { return QString::fromUtf8(styleRecord(m_skin).dress.rail); }
    QString kickerText() const { return QString::fromUtf8(styleRecord(m_skin).dress.kicker); }
    QString panelHeading() const { return QString::fromUtf8(styleRecord(m_skin).dress.heading); }
    bool headingTrailing() const { return styleRecord(m_skin).dress.headingTrailing; }
    qreal extraBottomPadding() const { return styleRecord(m_skin).dress.extraBottomPadding; }
    qreal tileRadius() const { return styleRecord(m_skin).dress.tileRadius; }
    SidebarDesign sidebarDesign() const { return SidebarDesign(int(styleRecord(m_skin).decor.sidebar)); }
    OverviewDesign overviewDesign() const { return OverviewDesign(int(styleRecord(m_skin).decor.overview)); }
    PanelDesign panelDesign() const { return PanelDesign(int(styleRecord(m_skin).decor.panel)); }
    bool console() const { return styleRecord(m_skin).decor.console; }
    bool lightOnAccent() const { return styleRecord(m_skin).decor.lightOnAccent; }
    // The neon and sync-terminal designs number their sections and mark rows along the
    // leading edge, in their mark colour (transparent elsewhere).
    bool sectionMarks() const;
    QColor markColor() const;
    int focusRingShape() const { return focusRingStyle(m_skin).shape; }
    qreal focusRingRadius() const { return focusRingStyle(m_skin).radius; }
    qreal focusRingCut() const { return focusRingStyle(m_skin).cut; }
    qreal focusRingWidth() const { return focusRingStyle(m_skin).width; }
    qreal focusRingOffset() const { return focusRingStyle(m_skin).offset; }
    qreal focusRingOpacity() const { return focusRingStyle(m_skin).opacity; }
    bool focusRingGlow() const { return focusRingStyle(m_skin).glow; }

    static SkinStyle *shared(AppSkin skin);

private:
    AppSkin m_skin;
    SkinTextSizes *m_size;
    SkinNamedTextStyles *m_text;
    SkinFonts *m_fonts;
    SkinDisplaySizes *m_display;
    SkinPageLayout *m_page;
    SkinAlertLayout *m_alert;
};
