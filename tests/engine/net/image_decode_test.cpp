/*
 * Checks that encoded PNG and JPEG bytes come back as RGBA pixels of the expected size and colour,
 * and that damaged or oversized input gives no image plus a telling error. Inputs are built in
 * memory, by the encoders in image_writers.h or chunk by chunk with PutChunk, and go through
 * Decode; one test goes through files and LoadImageFile instead. PNG results must match exactly
 * except for 16-bit samples, while JPEG results get a tolerance because the format is lossy. The
 * tests share no state, so their order does not matter.
 */
#include "engine/net/image_decode.h"

#include <zlib.h>

#include <array>
#include <cstdlib>

#include "engine/net/image_writers.h"
#include "engine/net/net_test_util.h"

namespace ih {
namespace {
using test::EncodeJpeg;
using test::EncodePng;
using test::PngSpec;
using Rgba = std::array<int, 4>;

Rgba Pixel(const DecodedImage& im, int x, int y) {
    // Rows are tightly packed at four bytes a pixel, so in a 5-wide image pixel (4, 2) starts at
    // (2 * 5 + 4) * 4 = 56. The size_t cast comes first so that the product is not computed in
    // int. There is no bounds check: callers assert the image size beforehand.
    const uint8_t* p = &im.rgba[(size_t(y) * im.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(const Rgba& got, const Rgba& want, int tolerance, const std::string& what) {
    // EXPECT rather than ASSERT, so one wrong channel does not hide the others in the report.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(got[i] - want[i]), tolerance)
            << what << " channel " << i << ": got " << got[i] << ", want " << want[i];
}

std::optional<DecodedImage> Decode(const std::vector<uint8_t>& bytes, std::string* error,
                            const ImageLimits& limits = {}) {
    // The span only borrows the bytes, which is enough for a temporary vector passed in by a
    // caller: it lives until the full expression ends.
    return DecodeImage(std::span<const uint8_t>(bytes), error, limits);
}

struct PngCase {
    const char* name;
    PngSpec spec;
    std::vector<Rgba> want;  // row by row
    int tolerance = 0;
};

TEST(ImageDecode, PngColourTypesToRgba) {
    // The third palette entry in "palette8+trns" has no alpha of its own and must come out opaque.
    // Low bit depths are scaled to the full range, so a 1-bit grey of 1 becomes 255. In 16-bit
    // samples 0x8080 is 32896, and 32896 / 257 = 128; the tolerance of 1 leaves room for a
    // different rounding.
    const PngCase cases[] = {
        {"rgba8",
         {2,
          2,
          PNG_COLOR_TYPE_RGBA,
          8,
          {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40},
          {},
          {}},
         {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {10, 20, 30, 40}}},
        {"rgb8",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}, {}, {}},
         {{1, 2, 3, 255}, {250, 251, 252, 255}}},
        {"palette8+trns",
         {3,
          1,
          PNG_COLOR_TYPE_PALETTE,
          8,
          {0, 1, 2},
          {{255, 0, 0}, {0, 0, 255}, {9, 8, 7}},
          {255, 128}},
         {{255, 0, 0, 255}, {0, 0, 255, 128}, {9, 8, 7, 255}}},
        {"palette2",  // four 2-bit indices packed in one byte: 3,2,1,0
         {4,
          1,
          PNG_COLOR_TYPE_PALETTE,
          2,
          {0b11100100},
          {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
          {}},
         {{3, 3, 3, 255}, {2, 2, 2, 255}, {1, 1, 1, 255}, {0, 0, 0, 255}}},
        {"grey8",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200}, {}, {}},
         {{0, 0, 0, 255}, {200, 200, 200, 255}}},
        {"grey1",
         {8, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10000001}, {}, {}},
         {{255, 255, 255, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255}}},
        {"grey+alpha8", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 99}, {}, {}}, {{77, 77, 77, 99}}},
        {"grey16",
         {3, 1, PNG_COLOR_TYPE_GRAY, 16, {0, 0, 0x80, 0x80, 0xff, 0xff}, {}, {}},
         {{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}},
         1},
        {"rgba16",
         {2,
          1,
          PNG_COLOR_TYPE_RGBA,
          16,
          {0xff, 0xff, 0, 0, 0x80, 0x80, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0xff, 0xff},
          {},
          {}},
         {{255, 0, 128, 255}, {0, 0, 0, 255}},
         1},
    };
    for (const PngCase& c : cases) {
        std::string error;
        auto im = Decode(EncodePng(c.spec), &error);
        ASSERT_TRUE(im) << c.name << ": " << error;
        EXPECT_EQ(im->width, c.spec.width) << c.name;
        EXPECT_EQ(im->height, c.spec.height) << c.name;
        // Stops the test on a wrong buffer size, since the loop below indexes into the buffer
        // without a check.
        ASSERT_EQ(im->rgba.size(), size_t(c.spec.width * c.spec.height * 4)) << c.name;
        // Turns the flat index into a position: in the 2x2 case i = 2 gives x = 0, y = 1.
        for (size_t i = 0; i < c.want.size(); ++i)
            ExpectNear(Pixel(*im, int(i) % c.spec.width, int(i) / c.spec.width), c.want[i],
                       c.tolerance, std::string(c.name) + " pixel " + std::to_string(i));
    }
}

TEST(ImageDecode, JpegToRgba) {
    std::vector<uint8_t> grey(8 * 8, 100);
    std::vector<uint8_t> cmyk;  // inverted ink: no cyan, full magenta and yellow, no black = red
    for (int i = 0; i < 8 * 8; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int w, h;
        Rgba want;
    } cases[] = {
        {"rgb", test::SolidJpeg(16, 8, 200, 40, 90), 16, 8, {200, 40, 90, 255}},
        {"grey", EncodeJpeg(8, 8, 1, grey), 8, 8, {100, 100, 100, 255}},
        {"cmyk", EncodeJpeg(8, 8, 4, cmyk), 8, 8, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto im = Decode(c.bytes, &error);
        ASSERT_TRUE(im) << c.name << ": " << error;
        EXPECT_EQ(im->width, c.w);
        EXPECT_EQ(im->height, c.h);
        ASSERT_EQ(im->rgba.size(), size_t(c.w * c.h * 4));
        // Compression shifts colours slightly even in a solid image, hence the 6 levels of slack.
        // Alpha is compared with the same slack.
        ExpectNear(Pixel(*im, 0, 0), c.want, 6, c.name);
        // The last pixel as well as the first, so that a wrong row stride or a decode that stops
        // early shows up.
        ExpectNear(Pixel(*im, c.w - 1, c.h - 1), c.want, 6, c.name);
    }
}

TEST(ImageDecode, FormatFromContentNotName) {
    test::TempDir dir;
    // The lambda is called on the spot to turn the byte vector into the std::string that WriteFile
    // takes.
    test::WriteFile(dir / "really-a-png.jpg", [] {
        auto b = test::GradientPng(5, 3);
        return std::string(b.begin(), b.end());
    }());
    test::WriteFile(dir / "really-a-jpeg.png", [] {
        auto b = test::SolidJpeg(4, 4, 0, 0, 255);
        return std::string(b.begin(), b.end());
    }());
    std::string error;
    auto png = LoadImageFile(dir / "really-a-png.jpg", &error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 5);
    // GradientPng gives 4 * 7 = 28, 2 * 13 = 26 and 4 ^ 2 = 6 here. PNG is lossless, so the match
    // is exact.
    EXPECT_EQ(Pixel(*png, 4, 2), (Rgba{28, 26, 6, 255}));
    auto jpeg = LoadImageFile(dir / "really-a-jpeg.png", &error);
    ASSERT_TRUE(jpeg) << error;
    ExpectNear(Pixel(*jpeg, 1, 1), {0, 0, 255, 255}, 6, "jpeg");

    EXPECT_FALSE(LoadImageFile(dir / "missing.png", &error));
    // The message has to name the file, or a caller loading many images could not tell which one
    // failed.
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

// Appends one PNG chunk: length, four-letter type, data, CRC. `type` must point to at least four
// characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    auto be32 = [&](uint32_t v) {
        // Most significant byte first, as PNG stores its integers.
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    };
    // The length counts the data alone, without the type or the CRC.
    be32(uint32_t(data.size()));
    // Kept as an index, not a pointer, because the inserts below may reallocate `out`.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, so it starts at `start`. A wrong value
    // would get the chunk refused for its checksum before its contents matter.
    be32(uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A valid PNG header claiming a huge image, followed by a token IDAT.
std::vector<uint8_t> HugePngHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    // Width first, then height, four bytes each: 100000 is 0x000186a0 and becomes 00 01 86 a0.
    // With the five bytes below this makes the 13 that IHDR requires.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(uint8_t(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    PutChunk(out, "IHDR", ihdr);
    // Far too little data for the claimed size, so the test needs no large allocation of its own
    // to ask for a huge image.
    PutChunk(out, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    PutChunk(out, "IEND", {});
    return out;
}

// A real JPEG with its frame header patched to claim w x h.
std::vector<uint8_t> HugeJpegHeader(uint16_t w, uint16_t h) {
    std::vector<uint8_t> b = test::SolidJpeg(8, 8, 1, 2, 3);
    // Starts after the two-byte SOI marker. The bound keeps b[i + 8], the last byte patched,
    // inside the vector.
    for (size_t i = 2; i + 9 < b.size(); ++i) {
        if (b[i] == 0xff && b[i + 1] == 0xc0) {  // SOF0: length, precision, height, width
            // Sizes are big-endian with height before width: 60000 is 0xea60 and becomes ea 60.
            // The file keeps its length, so the markers that follow stay where they are.
            b[i + 5] = uint8_t(h >> 8), b[i + 6] = uint8_t(h);
            b[i + 7] = uint8_t(w >> 8), b[i + 8] = uint8_t(w);
            return b;
        }
    }
    ADD_FAILURE() << "no SOF0 marker";
    return b;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t keep) {
    // The minimum keeps resize from growing the vector and padding it with zeros. `b` is a copy,
    // so the caller's original stays whole for further cuts.
    b.resize(std::min(keep, b.size()));
    return b;
}

TEST(ImageDecode, BadDataRefused) {
    // Noise hardly compresses, so the encoded file stays large and the cuts by half or by 200
    // bytes land in pixel data. The fixed seed makes each run use the same bytes.
    std::vector<uint8_t> noisyPng = [] {
        PngSpec s;
        s.width = s.height = 64;
        s.colorType = PNG_COLOR_TYPE_RGB;
        std::string r = test::RandomBytes(64 * 64 * 3, 7);
        s.rows.assign(r.begin(), r.end());
        return EncodePng(s);
    }();
    std::vector<uint8_t> noisyJpeg = [] {
        std::string r = test::RandomBytes(64 * 64 * 3, 8);
        return EncodeJpeg(64, 64, 3, std::vector<uint8_t>(r.begin(), r.end()));
    }();
    std::string rnd = test::RandomBytes(4096, 9);
    // The intact signature takes the input past format detection, so the error has to speak of PNG
    // and not of an unknown format.
    std::vector<uint8_t> pngMagicThenNoise = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    pngMagicThenNoise.insert(pngMagicThenNoise.end(), rnd.begin(), rnd.end());

    // Cases that give no limits run with the defaults. "png header only" keeps 33 bytes: 8 of
    // signature and 25 of IHDR chunk (4 length, 4 type, 13 data, 4 CRC). The pixel-limit cases
    // stay well inside 8192 a side but have 40 * 40 = 1600 and 64 * 64 = 4096 pixels against a
    // limit of 1000, so area is checked apart from width and height.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* errorHas;
        ImageLimits limits = {};
    } cases[] = {
        {"empty", {}, "empty"},
        {"random", std::vector<uint8_t>(rnd.begin(), rnd.end()), "not a PNG or JPEG"},
        {"png magic then noise", pngMagicThenNoise, "PNG"},
        {"png cut in half", Cut(noisyPng, noisyPng.size() / 2), "PNG"},
        {"png missing its last row", Cut(noisyPng, noisyPng.size() - 200), "PNG"},
        {"png header only", Cut(noisyPng, 33), "PNG"},
        {"jpeg cut in half", Cut(noisyJpeg, noisyJpeg.size() / 2), "JPEG"},
        {"jpeg without EOI", Cut(noisyJpeg, noisyJpeg.size() - 2), "JPEG"},
        {"jpeg magic only", Cut(noisyJpeg, 3), "JPEG"},
        {"png 100000x100000", HugePngHeader(100000, 100000), "over the size limit"},
        {"png 9000x1", HugePngHeader(9000, 1), "over the size limit"},
        {"jpeg 60000x60000", HugeJpegHeader(60000, 60000), "over the size limit"},
        {"png over pixel limit",
         test::GradientPng(40, 40),
         "over the size limit",
         {8192, 8192, 1000}},
        {"jpeg over pixel limit", noisyJpeg, "over the size limit", {8192, 8192, 1000}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto im = Decode(c.bytes, &error, c.limits);
        EXPECT_FALSE(im) << c.name;
        // Matches a fragment, so the wording around it can change without breaking the test.
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << c.name << ": " << error;
    }
    // The intact originals do decode: the failures above come from the damage.
    EXPECT_TRUE(Decode(noisyPng, nullptr));
    // The same 4096 pixels were refused above under a limit of 1000; the default limits accept
    // them.
    EXPECT_TRUE(Decode(noisyJpeg, nullptr));
}

}  // namespace
}  // namespace ih
