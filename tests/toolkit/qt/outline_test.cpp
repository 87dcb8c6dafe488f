// The controls' one-pixel outline: the pixels a pen draws along the same
// rectangle, down to two pixels a side and lines one pixel wide.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "toolkit/qt/qt_controls.h"
#include "qt_test_support.h"

namespace zaro::tk::qt::test {
namespace {

QImage canvas() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(200, 210, 220));
    return image;
}

TEST(DrawOutline, DrawsWhatAPenDrawsAlongTheRectangle) {
    application();
    const QColor colour(10, 20, 30);
    for (const QRect r : {QRect(0, 0, 40, 30), QRect(3, 4, 25, 17), QRect(5, 5, 2, 2),
                          QRect(2, 9, 30, 1), QRect(7, 1, 1, 20)}) {
        QImage stroked = canvas(), filled = canvas();
        {
            QPainter painter(&stroked);
            painter.translate(1, -1);
            painter.setPen(colour);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        {
            QPainter painter(&filled);
            painter.translate(1, -1);
            drawOutline(painter, r, colour);
        }
        EXPECT_TRUE(filled == stroked) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_FALSE(filled == canvas());
    }
}

}  // namespace
}  // namespace zaro::tk::qt::test
