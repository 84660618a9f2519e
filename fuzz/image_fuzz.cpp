// Image decoding from any bytes: a whole image of the size it claims, or an error.
#include "engine/net/image_decode.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ih::ImageLimits limits;
    limits.maxWidth = limits.maxHeight = 2048;
    limits.maxPixels = 1 << 20;
    std::string error;
    const auto image = ih::DecodeImage({data, size}, &error, limits);
    if (!image) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(image->width > 0 && image->height > 0);
    FUZZ_CHECK(image->width <= limits.maxWidth && image->height <= limits.maxHeight);
    FUZZ_CHECK(image->rgba.size() == size_t(image->width) * size_t(image->height) * 4);
    return 0;
}
