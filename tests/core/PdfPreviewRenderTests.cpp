#include "Services/PdfPreviewRender.h"

#include <gtest/gtest.h>

#include <string>

using PdfPreviewRender::Page;

TEST(PdfPreviewRender, RepliesAreTheCountLineAndThePicture)
{
    const struct
    {
        std::string reply;
        std::optional<Page> expected;
    } cases[] = {
        {std::string("pages 2\n\x89PNG", 12), Page{2, QByteArray("\x89PNG", 4)}},
        {"pages 1\n", Page{1, {}}},
        {"pages 12\n\n", Page{12, QByteArray("\n")}},
        {"", std::nullopt},
        {"pages 2", std::nullopt},   // no end of line
        {"pages \n", std::nullopt},  // no number
        {"pages 0\n", std::nullopt}, // a PDF has a page
        {"pages -1\n", std::nullopt},
        {"pages 2x\n", std::nullopt},
        {"pages  2\n", std::nullopt},
        {"Pages 2\n", std::nullopt},
        {"pages 99999999999\n", std::nullopt}, // past int
        {"\npages 2\n", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PdfPreviewRender::parseReply(c.reply), c.expected) << testing::PrintToString(c.reply);
}

TEST(PdfPreviewRender, NothingRunsWithoutAHelperAFileOrABox)
{
    const auto request = [](const QString &helper, const QString &path, const QSize &box) {
        PdfPreviewRender::Request request;
        request.helper = helper;
        request.path = path;
        request.box = box;
        return request;
    };
    EXPECT_FALSE(PdfPreviewRender::render(request({}, "/x.pdf", QSize(10, 10))));
    EXPECT_FALSE(PdfPreviewRender::render(request("/bin/false", {}, QSize(10, 10))));
    EXPECT_FALSE(PdfPreviewRender::render(request("/bin/false", "/x.pdf", QSize())));
    EXPECT_FALSE(PdfPreviewRender::render(request("/bin/false", "/x.pdf", QSize(10, 10))));
    EXPECT_FALSE(PdfPreviewRender::render(request("/no/such/helper", "/x.pdf", QSize(10, 10))));
}

TEST(PdfPreviewRender, MediaRepliesAreTheLengthLineAndAFrameOfTheVideo)
{
    using PdfPreviewRender::Poster;
    const struct
    {
        std::string reply;
        std::optional<Poster> expected;
    } cases[] = {
        {std::string("media 2000 1\n\x89PNG", 17), Poster{2000, true, QByteArray("\x89PNG", 4)}},
        {"media 1500 0\n", Poster{1500, false, {}}},
        {"media 0 0\n", Poster{0, false, {}}}, // length unknown
        {"media 2000 1\n", std::nullopt},      // video without its frame
        {"media 2000 0\nPNG", std::nullopt},   // a frame without video
        {"media 2000 2\n", std::nullopt},
        {"media -5 0\n", std::nullopt},
        {"media 2000\n", std::nullopt},
        {"media  0\n", std::nullopt},
        {"media 2000 0", std::nullopt}, // no end of line
        {"pages 1\n", std::nullopt},
        {"media 99999999999999999999 0\n", std::nullopt}, // past qint64
    };
    for (const auto &c : cases)
        EXPECT_EQ(PdfPreviewRender::parseMediaReply(c.reply), c.expected) << testing::PrintToString(c.reply);
}

TEST(PdfPreviewRender, MediaWithoutAHelperIsUnavailableNotFailed)
{
    PdfPreviewRender::Request request;
    request.path = QStringLiteral("/x.mp4");
    request.box = QSize(10, 10);
    EXPECT_EQ(PdfPreviewRender::renderMedia(request).status, PdfPreviewRender::MediaStatus::Unavailable);
    request.helper = QStringLiteral("/no/such/helper");
    EXPECT_EQ(PdfPreviewRender::renderMedia(request).status, PdfPreviewRender::MediaStatus::Unavailable);
    request.helper = QStringLiteral("/bin/false");
    EXPECT_EQ(PdfPreviewRender::renderMedia(request).status, PdfPreviewRender::MediaStatus::Failed);
}
