/*
 * Checks that textures decode from PNG files in a content folder or are built from raw pixels, and
 * that bad input gives an empty texture and a logged error. The fixture gives each test a
 * temporary content root and sends the log into a Trace, which Errors() reads back. Tests write
 * their image files, load the library from JSON, and call LoadTextures, as decoding is a step of
 * its own.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/content.h"
#include "engine/render/render_types.h"
#include "engine/runtime/trace.h"
#include "fixtures/log_capture.h"

using namespace ih;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete for whoever reads it next.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// RGBA rows top to bottom, through libpng's simplified writer.
void WritePng(const fs::path& p, int w, int h, const std::vector<uint8_t>& rgba) {
    fs::create_directories(p.parent_path());
    // libpng's simplified API wants the struct zeroed and its version set before any call.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed.
    ASSERT_TRUE(png_image_write_to_file(&img, p.c_str(), 0, rgba.data(), 0, nullptr))
        << img.message;
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        InstallLog("off");  // lines still reach the trace
        trace = world.AddSystem<Trace>(nullptr, true);
        SetLogTrace(trace);
        // Process id and test name keep test processes running side by side out of each other's
        // folders. Clearing the folder first removes what an earlier process with the same id may
        // have left.
        root = fs::temp_directory_path() /
               ("ih_texture_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override {
        // The trace belongs to the world, which is destroyed after TearDown, so the log has to let
        // go of it here.
        SetLogTrace(nullptr);
        fs::remove_all(root);
    }
    // Keeps the order of logging, which lets a test match an error to its texture by index.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const ojson& l : trace->lines())
            if (l["ev"] == "log" && l["level"] == "error") out.push_back(l["msg"]);
        return out;
    }
    void LoadLibrary(const std::string& assets) {
        WriteFile(root / "assets" / "textures.json", assets);
        std::vector<std::string> errors;
        ASSERT_TRUE(lib.Load(root, errors)) << errors[0];
    }

    World world;
    Trace* trace = nullptr;
    fs::path root;
    ContentLibrary lib;
};

TEST_F(TextureTest, DecodesAPngFromTheContentFolder) {
    // 2 × 2: red, green / blue, half-transparent white.
    WritePng(root / "textures" / "quad.png", 2, 2,
             {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
    LoadLibrary(R"({"assets": [{"type": "Texture", "id": "quad", "file": "textures/quad.png"}]})");
    Texture* t = lib.FindAsset<Texture>("quad");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->loaded()) << "decoded on Load, not when the library reads the asset";
    EXPECT_TRUE(LoadTextures(lib));
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    ASSERT_EQ(t->pixels().size(), 16u);
    // Coordinates are x, then y counted from the top row: (1, 0) is the second pixel written, (0,
    // 1) the third.
    EXPECT_EQ(t->GetPixel(1, 0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(t->GetPixel(0, 1), (Color{0, 0, 1, 1}));
    EXPECT_EQ(t->GetPixel(1, 1), (Color{1, 1, 1, 128 / 255.f}));
    EXPECT_EQ(t->GetPixel(2, 0), (Color{0, 0, 0, 0})) << "outside";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TextureTest, BrokenFilesLogAnErrorAndLeaveTheTextureEmpty) {
    fixtures::ExpectedErrors expected{"texture \""};
    WriteFile(root / "textures" / "junk.png", "this is not an image");
    // Just the eight signature bytes of a PNG: it is recognised as one but has no image header to
    // read.
    std::string truncated = "\x89PNG\r\n\x1a\n";
    WriteFile(root / "textures" / "short.png", truncated);
    // The file exists, so refusing it has to come from where it lies and not from its absence.
    WriteFile(root.parent_path() / "outside.png", "x");
    LoadLibrary(R"({"assets": [
        {"type": "Texture", "id": "junk", "file": "textures/junk.png"},
        {"type": "Texture", "id": "short", "file": "textures/short.png"},
        {"type": "Texture", "id": "missing", "file": "textures/none.png"},
        {"type": "Texture", "id": "escape", "file": "../outside.png"},
        {"type": "Texture", "id": "nofile"}]})");
    // One failure makes the result false but does not end the pass: the remaining textures are
    // still tried.
    EXPECT_FALSE(LoadTextures(lib));
    for (const char* id : {"junk", "short", "missing", "escape", "nofile"}) {
        Texture* t = lib.FindAsset<Texture>(id);
        // `loaded()` says that loading was attempted, not that it worked; `empty()` tells the two
        // apart.
        EXPECT_TRUE(t->loaded()) << id;
        EXPECT_TRUE(t->empty()) << id;
        EXPECT_EQ(t->width(), 0) << id;
    }
    const auto errors = Errors();
    // One error per texture in the order of the asset list, so index 3 is "escape" and index 4 is
    // "nofile".
    ASSERT_EQ(errors.size(), 5u);
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].rfind("texture \"", 0), 0u) << errors[i];
    EXPECT_NE(errors[3].find("outside the content folder"), std::string::npos) << errors[3];
    EXPECT_NE(errors[4].find("no file"), std::string::npos) << errors[4];
    EXPECT_FALSE(lib.FindAsset<Texture>("junk")->Load(root))
        << "a second Load keeps the first result";
    EXPECT_EQ(Errors().size(), 5u);
}

TEST_F(TextureTest, MadeFromPixelsAtRunTime) {
    fixtures::ExpectedErrors expected{"texture (run time)"};
    // 3 × 1 pixels of 4 bytes make 12. Byte 8 opens the third pixel, so its red is 9.
    auto t = Texture::FromPixels(3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 1);
    EXPECT_EQ(t->pixels()[8], 9);
    EXPECT_TRUE(t->id().empty());

    // A 4 × 4 image needs 64 bytes and gets 3. The negative width below is refused too, which
    // makes two errors.
    auto bad = Texture::FromPixels(4, 4, {1, 2, 3});
    ASSERT_TRUE(bad) << "never null";
    EXPECT_TRUE(bad->empty());
    auto negative = Texture::FromPixels(-1, 2, {});
    EXPECT_TRUE(negative->empty());
    EXPECT_EQ(Errors().size(), 2u);
}

}  // namespace
