/*
 * Decodes PNG and JPEG data from memory or a file into 8-bit RGBA pixels. DecodeImage picks the
 * decoder by the leading bytes, not the file name, and each decoder checks the size in the header
 * before allocating the pixels. PNG goes through libpng's simplified API. JPEG goes through
 * libjpeg, whose errors come back by longjmp and are turned into an ordinary failure. Callers get
 * either a whole image or nullopt with a text.
 */
#include "engine/net/image_decode.h"

#include "engine/core/file_read.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
// clang-format on

namespace ih {
namespace {

constexpr uint64_t kMaxFileBytes = 256ull << 20;
constexpr int kMaxJpegScans = 1000;  // a crafted progressive file can hold endless scans

// Works in 64 bits, and multiplies only after both sides have passed their own limits, so huge
// header values are rejected before the product is formed.
bool CheckSize(int64_t w, int64_t h, const ImageLimits& l, const char* kind, std::string& error) {
    if (w <= 0 || h <= 0) {
        error = std::string(kind) + ": empty image";
        return false;
    }
    if (w > l.maxWidth || h > l.maxHeight || w * h > l.maxPixels) {
        error = std::string(kind) + ": image is " + std::to_string(w) + "x" + std::to_string(h) +
                ", over the size limit of " + std::to_string(l.maxWidth) + "x" +
                std::to_string(l.maxHeight) + " and " + std::to_string(l.maxPixels) + " pixels";
        return false;
    }
    return true;
}

// The simplified libpng API does its own error recovery and converts every colour type and
// bit depth, tRNS included.
std::optional<DecodedImage> DecodePng(std::span<const uint8_t> bytes, const ImageLimits& limits,
                               std::string& error) {
    png_image png;
    // libpng expects the struct zeroed and the version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    if (!CheckSize(png.width, png.height, limits, "PNG", error)) {
        png_image_free(&png);
        return std::nullopt;
    }
    // Replaces the file's own format, so libpng converts to four 8-bit channels. It has to be set
    // before PNG_IMAGE_SIZE, which computes the buffer size from it.
    png.format = PNG_FORMAT_RGBA;
    // 16-bit files without gamma information are taken as sRGB, like 8-bit ones, not linear:
    // that is what image editors write.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    DecodedImage out;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, matching the buffer just sized. No background
    // is needed because alpha is kept.
    if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    png_image_free(&png);
    return out;
}

// pub must stay the first member: libjpeg knows only its address, and the handlers cast that back
// to JpegError.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the details of the error are still in place.
[[noreturn]] void OnJpegError(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    c->err->format_message(c, e->message);
    std::longjmp(e->jump, 1);
}

// Negative levels are warnings, and all but one are raised to errors here, so a damaged file fails
// instead of giving a partly invented image.
void OnJpegMessage(j_common_ptr c, int level) {
    if (level >= 0) return;  // trace output
    // Every warning but stray bytes between markers means missing or corrupt data, for which
    // libjpeg would carry on and return made-up pixels.
    if (c->err->msg_code == JWRN_EXTRANEOUS_DATA) return;
    OnJpegError(c);
}

// libjpeg calls this while it works through the data, including the scans it reads ahead. Scan
// 1000 still passes and 1001 jumps out with a message written here, since libjpeg has none for it.
void OnJpegProgress(j_common_ptr c) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number <= kMaxJpegScans) return;
    auto* e = reinterpret_cast<JpegError*>(c->err);
    std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(e->jump, 1);
}

// Lives outside the frame that calls setjmp, so nothing in it is clobbered by the longjmp.
struct JpegContext {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_progress_mgr progress;
};

// Only trivially destructible locals here: a longjmp skips destructors.
bool DecodeJpegInto(JpegContext& c, std::span<const uint8_t> bytes, const ImageLimits& limits,
                    DecodedImage& out, std::string& error) {
    // With everything zeroed, jpeg_destroy_decompress is harmless even if creation itself fails
    // and jumps.
    std::memset(&c, 0, sizeof c);
    c.cinfo.err = jpeg_std_error(&c.err.pub);
    c.err.pub.error_exit = OnJpegError;
    c.err.pub.emit_message = OnJpegMessage;
    // Errors from the libjpeg calls below land here, so the jump target must be set before the
    // first of them. The branch frees what libjpeg allocated.
    if (setjmp(c.err.jump)) {
        jpeg_destroy_decompress(&c.cinfo);
        error = std::string("JPEG: ") + c.err.message;
        return false;
    }
    jpeg_create_decompress(&c.cinfo);
    // Set after creation, because jpeg_create_decompress clears the struct and keeps the error
    // pointer.
    c.progress.progress_monitor = OnJpegProgress;
    c.cinfo.progress = &c.progress;
    jpeg_mem_src(&c.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&c.cinfo, TRUE);
    if (!CheckSize(c.cinfo.image_width, c.cinfo.image_height, limits, "JPEG", error)) {
        jpeg_destroy_decompress(&c.cinfo);
        return false;
    }
    bool cmyk = c.cinfo.jpeg_color_space == JCS_CMYK || c.cinfo.jpeg_color_space == JCS_YCCK;
    // Grey, YCbCr and RGB convert straight to RGBA; CMYK comes out as CMYK.
    c.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&c.cinfo);
    // The buffer and row offsets below assume four bytes per pixel; another count would not match
    // them.
    if (c.cinfo.output_components != 4) {
        jpeg_destroy_decompress(&c.cinfo);
        error = "JPEG: unsupported colour layout";
        return false;
    }
    size_t w = c.cinfo.output_width, h = c.cinfo.output_height;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rgba.assign(w * h * 4, 0);
    // output_scanline advances with each row read, so it serves as both loop counter and row
    // index.
    while (c.cinfo.output_scanline < h) {
        JSAMPROW row = out.rgba.data() + size_t(c.cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&c.cinfo);
    bool inverted = c.cinfo.saw_Adobe_marker;  // Adobe files store CMYK inverted
    jpeg_destroy_decompress(&c.cinfo);
    if (cmyk) {
        for (size_t i = 0; i < out.rgba.size(); i += 4) {
            uint8_t* p = &out.rgba[i];
            // Turns ink amounts into light and scales each colour by black. An inverted file
            // already stores light: 200 with k 128 gives (25600 + 127) / 255 = 100. A plain file
            // reaches the same from 55 and 127. Adding 127 rounds to the nearest value.
            int k = inverted ? p[3] : 255 - p[3];
            for (int ch = 0; ch < 3; ++ch) {
                int v = inverted ? p[ch] : 255 - p[ch];
                p[ch] = static_cast<uint8_t>((v * k + 127) / 255);
            }
            p[3] = 255;
        }
    }
    return true;
}

std::optional<DecodedImage> DecodeJpeg(std::span<const uint8_t> bytes, const ImageLimits& limits,
                                std::string& error) {
    // On the heap, so the decoder state stays outside the stack frame that calls setjmp.
    auto c = std::make_unique<JpegContext>();
    DecodedImage out;
    if (!DecodeJpegInto(*c, bytes, limits, out, error)) return std::nullopt;
    return out;
}

// The length test comes first, so short or empty input is not read past its end.
bool StartsWith(std::span<const uint8_t> b, std::initializer_list<uint8_t> magic) {
    return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
}

}  // namespace

// error may be null, in which case the text goes to a local string. A given string is cleared
// first, so it is empty after success.
std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string* error,
                                 const ImageLimits& limits) {
    std::string local;
    std::string& err = error ? *error : local;
    err.clear();
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}))
        return DecodePng(bytes, limits, err);
    if (StartsWith(bytes, {0xff, 0xd8, 0xff})) return DecodeJpeg(bytes, limits, err);
    err = bytes.empty() ? "empty image data" : "not a PNG or JPEG image";
    return std::nullopt;
}

// Reads at most kMaxFileBytes and decodes from memory. error is written only on failure, with the
// file name in front, and keeps its old text on success.
std::optional<DecodedImage> LoadImageFile(const std::filesystem::path& file, std::string* error,
                                   const ImageLimits& limits) {
    auto fail = [&](const std::string& why) -> std::optional<DecodedImage> {
        if (error) *error = "'" + file.string() + "': " + why;
        return std::nullopt;
    };
    std::vector<uint8_t> bytes;
    std::string readWhy;
    if (ReadRegularFile(file, bytes, readWhy, kMaxFileBytes) != FileRead::Ok) return fail(readWhy);
    std::string why;
    auto image = DecodeImage(bytes, &why, limits);
    if (!image) return fail(why);
    return image;
}

}  // namespace ih
