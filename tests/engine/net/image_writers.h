/*
 * Builds complete PNG and JPEG files as byte vectors, so that tests can feed a decoder known
 * pixels. A PNG starts as a PngSpec, which EncodePng writes out as given; GradientPng fills in
 * such a spec from pixel positions. JPEG goes from raw samples through EncodeJpeg, with SolidJpeg
 * as the single-colour shortcut. A libpng error is reported as a test failure and gives an empty
 * vector.
 */
#pragma once
// Writes test images with libpng and libjpeg, in memory.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <png.h>
// clang-format on

namespace ih::test {

// `rows` must hold `height` rows of equal length in the layout that colour type and bit depth
// imply; nothing here checks it. `trns` may be shorter than `palette`.
struct PngSpec {
    int width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    std::vector<uint8_t> rows;  // packed rows as PNG stores them (16-bit big-endian)
    std::vector<png_color> palette;
    std::vector<uint8_t> trns;  // palette alpha
};

inline std::vector<uint8_t> EncodePng(const PngSpec& s) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where setjmp then returns non-zero. It must be
    // set before the calls below that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test image";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            // The pointer handed over as `&out` comes back through png_get_io_ptr, as a
            // captureless lambda cannot refer to `out` itself.
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty())
        png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    png_write_info(png, info);
    // Derived from the data, which works for packed depths too: 16 bytes over 2 rows give 8. The
    // height must not be zero.
    size_t stride = s.rows.size() / s.height;
    for (int y = 0; y < s.height; ++y)
        png_write_row(png, const_cast<png_bytep>(s.rows.data() + y * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// components: 1 grey, 3 RGB, 4 CMYK (stored inverted, with an Adobe marker, as most tools do).
inline std::vector<uint8_t> EncodeJpeg(int width, int height, int components,
                                       const std::vector<uint8_t>& pixels, int quality = 95) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // `err` has to outlive `c`, which keeps a pointer to it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the memory itself and hands it over to the
    // caller.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Reads in_color_space to choose the file's colour space, so that must be set by now. It also
    // resets the quality, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + c.next_scanline * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Copied after jpeg_finish_compress, which sets the final pointer and size, and before the
    // free.
    std::vector<uint8_t> out(buf, buf + size);
    free(buf);
    return out;
}

// A solid-colour RGB JPEG.
inline std::vector<uint8_t> SolidJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b});
    return EncodeJpeg(w, h, 3, px);
}

// An RGBA PNG; each pixel's colour follows from its position.
inline std::vector<uint8_t> GradientPng(int w, int h) {
    // The defaults already say 8-bit RGBA. Red wraps from x = 37 on (259 becomes 3) and green from
    // y = 20 on (260 becomes 4).
    PngSpec s;
    s.width = w;
    s.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.rows.insert(s.rows.end(), {uint8_t(x * 7), uint8_t(y * 13), uint8_t(x ^ y), 255});
    return EncodePng(s);
}

}  // namespace ih::test
