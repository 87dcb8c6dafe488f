// The scroll bars' banded style: the pixels the application's style draws,
// and none of the raster engine's pool threads started for them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyleOptionSlider>

#include "toolkit/qt/qt_banded_style.h"
#include "qt_test_support.h"

namespace zaro::tk::qt::test {
namespace {

struct BarCase {
    const char* name;
    int height;
    QStyle::SubControls active;
    bool sunken;
    QImage::Format format;
    qreal ratio;
    QPoint offset;     // where the bar is drawn in the image
    QRect clip;        // empty: none
};

QStyleOptionSlider barOption(const BarCase& c) {
    QStyleOptionSlider option;
    option.palette = QApplication::palette();
    option.rect = QRect(c.offset, QSize(17, c.height));
    option.orientation = Qt::Vertical;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (c.sunken) option.state |= QStyle::State_Sunken;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = c.active;
    option.minimum = 0;
    option.maximum = 40;
    option.pageStep = 10;
    option.singleStep = 1;
    option.sliderPosition = option.sliderValue = 12;
    return option;
}

// An image of the case's size and format with a background that no style
// would draw, so that a band that did not start from it shows.
QImage background(const BarCase& c) {
    QImage image(QSize(40, c.offset.y() + c.height + 9) * c.ratio, c.format);
    image.setDevicePixelRatio(c.ratio);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 6, (y * 7) & 255, (x + y) & 255));
    return image;
}

QImage drawn(const QStyle& style, const BarCase& c) {
    QImage image = background(c);
    QPainter painter(&image);
    if (!c.clip.isEmpty()) painter.setClipRect(c.clip);
    const QStyleOptionSlider option = barOption(c);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter);
    return image;
}

int threadCount() {
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(BandedScrollBarStyle, DrawsThePixelsOfTheApplicationsStyle) {
    application();
    const BandedScrollBarStyle banded;
    const auto rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32_Premultiplied;
    const BarCase cases[] = {
        {"short, drawn directly", 60, QStyle::SC_None, false, rgb, 1, {0, 0}, {}},
        {"one row over a band", 65, QStyle::SC_None, false, rgb, 1, {0, 0}, {}},
        {"tall", 301, QStyle::SC_None, false, rgb, 1, {0, 0}, {}},
        {"tall, offset", 200, QStyle::SC_None, false, rgb, 1, {11, 5}, {}},
        {"thumb pressed", 200, QStyle::SC_ScrollBarSlider, true, rgb, 1, {0, 0}, {}},
        {"arrow under the mouse", 200, QStyle::SC_ScrollBarAddLine, false, argb, 1, {3, 2}, {}},
        {"arrow pressed", 200, QStyle::SC_ScrollBarSubLine, true, argb, 1, {0, 0}, {}},
        {"clipped", 250, QStyle::SC_None, false, rgb, 1, {0, 4}, {2, 70, 30, 100}},
        {"twice the pixels", 150, QStyle::SC_None, false, argb, 2, {1, 3}, {}},
    };
    for (const BarCase& c : cases) {
        const QImage expected = drawn(*QApplication::style(), c);
        const QImage actual = drawn(banded, c);
        EXPECT_TRUE(actual == expected) << c.name;
        EXPECT_FALSE(actual == background(c)) << c.name << ": nothing drawn";
    }
}

TEST(BandedScrollBarStyle, StartsNoThreadWhereTheStyleItselfStartsThem) {
    application();
    const BandedScrollBarStyle banded;
    const BarCase tall{"tall", 400, QStyle::SC_None, false, QImage::Format_RGB32, 1, {0, 0}, {}};
    const int before = threadCount();
    (void)drawn(banded, tall);
    EXPECT_EQ(threadCount(), before);
    // The same bar drawn by the style itself: the raster engine's threads.
    (void)drawn(*QApplication::style(), tall);
    EXPECT_GT(threadCount(), before);
}

}  // namespace
}  // namespace zaro::tk::qt::test
