#include "resources/icon_pixels.h"

namespace zaro::resources {

namespace {
#include "resources/icon_pixels.inc"
}  // namespace

std::span<const IconPixels> iconPixels() { return kIcons; }

}  // namespace zaro::resources
