#include "Skin/Fonts.h"
#include "support/OwnProcess.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>

namespace {

// The faces that draw `text` in `font`, sorted, joined by "; ".
std::string drawnBy(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families << run.rawFont().familyName() + u' ' + run.rawFont().styleName();
    families.sort();
    return families.join(QLatin1String("; ")).toStdString();
}

QFont face(const char *family, QFont::Weight weight = QFont::Normal)
{
    QFont made(QString::fromLatin1(family));
    made.setPixelSize(13);
    made.setWeight(weight);
    return made;
}

// Every character past ASCII in the interface's texts: the string tables and the rules.
QSet<char32_t> textCharacters()
{
    QStringList files = QDir(QStringLiteral(CORVANE_SOURCE_DIR "/Resources/strings"))
                            .entryList({QStringLiteral("*.json")}, QDir::Files);
    for (QString &file : files)
        file.prepend(QStringLiteral(CORVANE_SOURCE_DIR "/Resources/strings/"));
    files << QStringLiteral(CORVANE_SOURCE_DIR "/Resources/Rules.json");
    QSet<char32_t> characters;
    for (const QString &file : files) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (char32_t c : QString::fromUtf8(f.readAll()).toUcs4())
            if (c >= 0x80)
                characters.insert(c);
    }
    return characters;
}

} // namespace

#ifdef CORVANE_UI_FONT_DIR
// The cut faces draw every text of the interface themselves, in both weights, and hand what
// they lack to the full face of their design, whatever the locale prefers. The faces are
// registered, and the families chosen, once per process.
TEST(InterfaceFaces, TheyDrawTheTextsAndTheFullFacesTheRest)
{
    RUN_IN_A_PROCESS_OF_ITS_OWN();
    ASSERT_TRUE(Fonts::registerInterfaceFaces(QStringLiteral(CORVANE_UI_FONT_DIR)));
    EXPECT_EQ(Fonts::sans(), QStringLiteral("Corvane Sans"));
    EXPECT_EQ(Fonts::mono(), QStringLiteral("Corvane Sans Mono"));
    EXPECT_EQ(Fonts::serif(), QStringLiteral("Corvane Serif"));

    const QSet<char32_t> characters = textCharacters();
    ASSERT_GT(characters.size(), 500);
    const struct
    {
        const char *family;
        QFont::Weight weight;
        const char *drawn;
        const char *full;
    } cases[] = {
        {"Corvane Sans", QFont::Normal, "Corvane Sans Regular", "Noto Sans CJK SC Regular"},
        {"Corvane Sans", QFont::Bold, "Corvane Sans Bold", "Noto Sans CJK SC Bold"},
        {"Corvane Sans Mono", QFont::Normal, "Corvane Sans Mono Regular", "Noto Sans Mono CJK SC Regular"},
        {"Corvane Sans Mono", QFont::Bold, "Corvane Sans Mono Bold", "Noto Sans Mono CJK SC Bold"},
        {"Corvane Serif", QFont::Normal, "Corvane Serif Regular", "Noto Serif CJK SC Regular"},
        {"Corvane Serif", QFont::Bold, "Corvane Serif Bold", "Noto Serif CJK SC Bold"},
    };
    for (const auto &c : cases) {
        const QFont font = face(c.family, c.weight);
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_EQ(raw.familyName() + u' ' + raw.styleName(), QLatin1String(c.drawn));
        QString missing;
        for (char32_t character : characters)
            if (!raw.supportsCharacter(character))
                missing += QString::fromUcs4(&character, 1);
        EXPECT_TRUE(missing.isEmpty()) << c.drawn << " lacks " << missing.toStdString();

        // 龘 is in no text: the full face draws it, beside the cut face's own.
        EXPECT_EQ(drawnBy(font, QStringLiteral("清理 12.5 MB")), c.drawn);
        EXPECT_EQ(drawnBy(font, QStringLiteral("清理龘")), std::string(c.drawn) + "; " + c.full);
    }
}
#endif

// Without cut faces the full ones serve: nothing registered, no family taken over.
TEST(InterfaceFaces, AFolderWithoutThemRegistersNothing)
{
    RUN_IN_A_PROCESS_OF_ITS_OWN();
    EXPECT_FALSE(Fonts::registerInterfaceFaces(QString()));
    EXPECT_FALSE(Fonts::registerInterfaceFaces(QDir::tempPath() + QStringLiteral("/no-such-folder")));
    EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("Corvane Sans")));
    EXPECT_EQ(Fonts::sans(), QStringLiteral("Noto Sans CJK SC"));
}
