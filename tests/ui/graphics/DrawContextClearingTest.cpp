/*
 * Checks that a context starts with clearing on and that switching it off turns a clear into a
 * no-op, by reading the pixels left on a red image.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/graphics/DrawContext.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000;

TEST(DrawContextClearingTest, WhileClearingIsOffAClearLeavesThePixels) {
    const struct {
        const char* name;
        bool clearing;
        QRgb left;
    } rows[] = {
        {"on after construction", true, 0},
        {"switched off", false, kRed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(8, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(kRed);
        QPainter painter(&image);
        {
            RefPtr<ZvDrawContext> context(new ZvDrawContext(&painter, 1, image.size()));
            EXPECT_TRUE(context->IsClearing());
            context->SetClearing(row.clearing);
            // Covers x and y from 0 to 3, so pixel (1, 1) lies inside it and (6, 1) stays red in
            // both rows.
            context->ClearRect({0, 0, 4, 4});
        }
        painter.end();
        EXPECT_EQ(image.pixel(1, 1), row.left);
        EXPECT_EQ(image.pixel(6, 1), kRed);
    }
}

}  // namespace
