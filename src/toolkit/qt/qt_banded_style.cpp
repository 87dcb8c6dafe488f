#include "toolkit/qt/qt_banded_style.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace zaro::tk::qt {

namespace {

// The image a raster painter draws into, when it draws into one directly,
// translated or scaled by whole device pixels per pixel: only then does a
// band of rows map onto whole device rows, to be drawn apart and copied back
// pixel for pixel.
const QImage* rasterTarget(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    const QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() < 1 || t.m11() != static_cast<int>(t.m11()) ||
        t.dx() != static_cast<int>(t.dx()) || t.dy() != static_cast<int>(t.dy()))
        return nullptr;
    return static_cast<const QImage*>(device);
}

// A painter for a band that starts in the state the style finds in the
// one it was given.
void copyState(const QPainter& from, QPainter& to) {
    to.setRenderHints(from.renderHints());
    to.setPen(from.pen());
    to.setBrush(from.brush());
    to.setFont(from.font());
    to.setBackground(from.background());
    to.setBackgroundMode(from.backgroundMode());
    to.setOpacity(from.opacity());
    to.setLayoutDirection(from.layoutDirection());
}

}  // namespace

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
    const QImage* target = control == CC_ScrollBar ? rasterTarget(*painter) : nullptr;
    if (!target || option->rect.height() * painter->deviceTransform().m22() <= kBandDeviceRows) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The style may draw a little outside the bar's rectangle, and past a
    // clip of the painter's (it sets clips of its own): the bands span all
    // that can show, the widget or else the whole image, and are copied back
    // whole.
    const QTransform toDevice = painter->deviceTransform();
    const QRect needed = widget ? widget->rect() : toDevice.inverted().mapRect(target->rect());
    const bool clipped = painter->hasClipping();
    const QRegion clip = clipped ? painter->clipRegion() : QRegion();
    const int scale = static_cast<int>(toDevice.m22());
    const int bandRows = std::max(1, kBandDeviceRows / scale);
    for (int top = needed.top(); top <= needed.bottom(); top += bandRows) {
        const QRect slice(needed.left(), top, needed.width(), std::min(bandRows, needed.bottom() + 1 - top));
        // The band starts as what lies under it, so that whatever the style
        // leaves undrawn or draws translucent comes out as drawn in place.
        QImage band = target->copy(toDevice.mapRect(slice));
        band.setDevicePixelRatio(scale);
        {
            QPainter bandPainter(&band);
            copyState(*painter, bandPainter);
            bandPainter.translate(-slice.left(), -slice.top());
            if (clipped) bandPainter.setClipRegion(clip);
            QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
        }
        painter->save();
        painter->setOpacity(1.0);
        painter->setClipping(false);
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(slice, band);
        painter->restore();
    }
}

}  // namespace zaro::tk::qt
