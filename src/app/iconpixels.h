#pragma once
// The window icon's pictures, premultiplied ARGB32 pixels (QImage's
// Format_ARGB32_Premultiplied), made from data/icons at build time.

#include <span>

namespace winscreen {

struct IconPixels {
    int size;                  // width and height
    const unsigned char* argb; // size * size * 4 bytes
};

std::span<const IconPixels> windowIconPixels();

} // namespace winscreen
