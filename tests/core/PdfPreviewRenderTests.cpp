/*
 * Checks how a helper's reply is split into page count and picture bytes, and that rendering
 * yields nothing when the request lacks a part or the helper fails.
 */
#include "Services/PdfPreviewRender.h"

#include <gtest/gtest.h>

#include <string>

using PdfPreviewRender::Page;

TEST(PdfPreviewRender, RepliesAreTheCountLineAndThePicture)
{
    // The first reply states its length because it is bytes: 8 for `pages 2` with its newline,
    // then 4 of picture, 12 in all. The first newline ends the count line, so in `pages 12\n\n`
    // the second belongs to the picture.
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
    // This request is complete, but `/bin/false` exits with a failure and prints nothing.
    EXPECT_FALSE(PdfPreviewRender::render(request("/bin/false", "/x.pdf", QSize(10, 10))));
    EXPECT_FALSE(PdfPreviewRender::render(request("/no/such/helper", "/x.pdf", QSize(10, 10))));
}
