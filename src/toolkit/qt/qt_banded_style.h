// The style of the custom controls' scroll bars: the application's own,
// drawn a band of rows at a time. Qt's raster engine splits a fill of more
// than about 96 rows over its thread pool, whose threads the first such fill
// starts: a scroll bar's gradient groove would start two in a window's first
// paint, and the painting thread would wait for them. Each band is drawn
// into an image of the target's own format and copied, so the pixels are
// the ones the style draws directly; the fills stay on the painting thread.
#pragma once

#include <QProxyStyle>

namespace zaro::tk::qt {

class BandedScrollBarStyle final : public QProxyStyle {
public:
    // Device rows per band, well under the raster engine's threshold.
    static constexpr int kBandDeviceRows = 64;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

}  // namespace zaro::tk::qt
