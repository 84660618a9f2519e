// The cross-promotion download against a real HTTP server on 127.0.0.1 with real zip archives
// and images: the first download, the next launch's refresh check, the weekly schedule, the
// image shown in turn and its store page, and every failure leaving the previous images.
#include <sys/stat.h>

#include <mutex>

#include "engine/net/image_writers.h"
#include "engine/net/net_test_util.h"
#include "engine/render/texture.h"
#include "fixtures/zip_writer.h"
#include "services/cp_plugin.h"
#include "services/cp_plugin_initializer.h"
#include "services/promotion_archive.h"
#include "services/update_manager.h"
#include "shell/shell_fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ZipEntry;
using ironhawk::CPPlugin;
using ironhawk::CPPluginInitializer;
using ironhawk::UpdateManager;
using shelltest::Game;
using shelltest::Scenes;

// The redownload event is wired by id to the initializer, so when UpdateManager finds a refresh
// due it calls DeleteAndRedownload there. The RawImage is tied to CPPlugin the same way, which
// lets a test compare the picture on the button with the loaded texture.
const char* kScene = R"({"entities": [
    {"name": "CP", "components": [
        {"type": "UpdateManager", "id": "um", "redownload": [{"target": "cpInit", "op": "DeleteAndRedownload"}]},
        {"type": "CPPluginInitializer", "id": "cpInit", "storeType": "Google"}]},
    {"name": "Button", "children": [{"name": "Picture", "components": [{"type": "RawImage", "id": "img"}]}]},
    {"name": "Promo", "components": [{"type": "CPPlugin", "adImage": "img"}]}]})";

// The data folder's names but the store's own files.
std::set<std::string> DataListing(const fs::path& data) {
    // SQLite may keep side files whose names begin with the database's own, so the whole prefix is
    // dropped rather than one name. rfind with position 0 matches just at the start of the name,
    // which makes it a starts-with test.
    std::set<std::string> names = ih::test::Listing(data);
    std::erase_if(names, [](const std::string& n) { return n.rfind("prefs.sqlite", 0) == 0; });
    return names;
}

// Copying by iterators keeps zero bytes, which image data contains and a C string would stop at.
std::string Bytes(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

// The archive is written to a temporary file and read back, so that the tests hold real zip bytes
// as a string, ready for Serve or for cutting short.
std::string Zip(const std::vector<ZipEntry>& entries) {
    ih::test::TempDir tmp;
    fixtures::MakeZip(tmp / "a.zip", entries);
    return ih::test::ReadFile(tmp / "a.zip");
}

// The server's answer for the archive, changed by the test between downloads.
struct Archive {
    // Guards the three fields below: the server's handler reads them on its own thread while the
    // test changes them on the main one.
    std::mutex m;
    int status = 200;
    std::string body;
    // Counts the answers given whatever their status, so a test can show that a launch asked for
    // nothing.
    int requests = 0;
};

// A fixture with one server and one changeable answer. A test sets the answer with Serve, builds a
// Game from Settings and runs frames until the download has left its mark in a flag or in the log.
class CrossPromotion : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is the "/cp/" of contentServer, then the bundleId of Settings, then ".zip".
        // Changing one of them without the other makes the download a 404.
        server_.server().Get("/cp/com.test.app.zip",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 // Held until the body is set, so status and body come from the
                                 // same Serve call.
                                 std::lock_guard lock(archive_.m);
                                 ++archive_.requests;
                                 res.status = archive_.status;
                                 res.set_content(archive_.body, "application/zip");
                             });
        server_.Start();
    }
    // The server address is asked from server_, which SetUp has started before a test body runs.
    // The two store prefixes differ in form, so the address opened tells which store was chosen.
    shelltest::ojson Settings() const {
        shelltest::ojson s = shelltest::DefaultSettings();
        s["bundleId"] = "com.test.app";
        s["contentServer"] = server_.Url("/cp/");
        s["storeAppPrefix"] = "https://store.example.invalid/apps?id=";
        s["storeProductPrefix"] = "https://store.example.invalid/products/";
        return s;
    }
    // Takes effect from the next request on. Both values change under one lock, so no request sees
    // a new status with an old body.
    void Serve(int status, std::string body) {
        std::lock_guard lock(archive_.m);
        archive_.status = status;
        archive_.body = std::move(body);
    }
    int Requests() {
        std::lock_guard lock(archive_.m);
        return archive_.requests;
    }
    // Frames until `done` holds (the download answers on a worker thread).
    static bool RunUntil(Game& g, const std::function<bool()>& done) {
        // Each poll runs a frame before it asks, so `done` sees the state that frame left. The
        // result has to be asserted: on false the awaited state was not reached and the checks
        // after it mean nothing.
        return ih::test::WaitFor([&] {
            g.Frame();
            return done();
        });
    }
    static fs::path Folder(Game& g) { return g.root / "data/CP Plugin"; }

    // Members are destroyed in reverse order, so declaring archive_ before server_ keeps it alive
    // longer than the server whose handler reads it.
    Archive archive_;
    ih::test::LocalServer server_;
};

// Built once, before any test runs. The widths differ, 4 for the PNG and 8 for the JPEG, so the
// texture's width tells which of the two files is shown.
const std::string kGood = [] {
    return Zip({{"com.promo.one.png", Bytes(ih::test::GradientPng(4, 3))},
                {"com.promo.two.jpg", Bytes(ih::test::SolidJpeg(8, 8, 200, 40, 40))}});
}();

TEST_F(CrossPromotion,
       TheFirstLaunchDownloadsAndUnpacksAndTheNextShowsAnImageAndStartsTheSchedule) {
    // Set before the scene loads, because the handler would otherwise answer 200 with an empty
    // body.
    Serve(200, kGood);
    fixtures::ExpectedErrors notYet({"Cross Promotion Kit Not Initialized"});
    // Declared outside the first game's block, so the copy of its folder is still there when the
    // second game is built.
    ih::test::TempDir kept;
    {
        Game game(Scenes{{"Menu", kScene}}, Settings());
        game.Load("Menu");
        ASSERT_TRUE(
            RunUntil(game, [] { return CPPluginInitializer::instance->downloadedSuccessfully; }));
        // The archive itself stays beside its images. The second launch below has this file and
        // makes no request.
        EXPECT_EQ(
            ih::test::Listing(Folder(game)),
            (std::set<std::string>{"com.promo.one.png", "com.promo.two.jpg", "com.test.app.zip"}));
        // No working file or folder, such as "CP Plugin.download" or "CP Plugin.new", is left in
        // the data folder.
        EXPECT_EQ(DataListing(game.root / "data"), (std::set<std::string>{"CP Plugin"}));
        EXPECT_TRUE(game.Logged("******** Cross Promotion Kit Not Initialized"))
            << "asked before the download";
        // The launch that downloads does not start the schedule; the key first appears on the
        // launch that finds the archive in place.
        EXPECT_FALSE(game.prefs->HasKey("DailyCounter"));
        fs::copy(Folder(game), kept / "CP Plugin", fs::copy_options::recursive);
    }
    // The next launch on the same data: the archive is there, so only the refresh check runs,
    // and the image shows.
    Game next(Scenes{{"Menu", kScene}}, Settings());
    // The copy and the fixed date must both come before Load, since the launch looks for the
    // archive and stores the day while it starts.
    fs::copy(kept / "CP Plugin", Folder(next), fs::copy_options::recursive);
    next.device->SetToday({2026, 5, 3});
    next.Load("Menu");
    next.Frames(2);
    // This one request is the first game's; the second launch added none.
    EXPECT_EQ(Requests(), 1);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(next.prefs->GetInt("DailyCounter", -1), 0);
    // The stored value is the day of the month: 3 for 2026-05-03.
    EXPECT_EQ(next.prefs->GetInt("weeklyUpdate", -1), 3);
    CPPlugin* cp = CPPlugin::instance.get();
    ASSERT_TRUE(cp);
    EXPECT_TRUE(cp->filesLoadedAndReady);
    ASSERT_TRUE(cp->texture());
    // Pointers are compared: the button shows the plugin's own texture, not a copy.
    EXPECT_EQ(cp->adImage->texture.get(), cp->texture());
    // A loaded image does not show the button by itself; that takes ShowAdButton.
    EXPECT_FALSE(cp->adButton->activeSelf());
    cp->ShowAdButton();
    EXPECT_TRUE(cp->adButton->activeSelf());
    const std::string shown = cp->fileNames[size_t(cp->random)];
    // Which file comes up is not fixed here, so the expected width follows from the chosen name.
    EXPECT_EQ(cp->texture()->width(), shown == "com.promo.one.png" ? 4 : 8);
    cp->HideAdButton();
    EXPECT_FALSE(cp->adButton->activeSelf());
}

// Each bad answer after a good download: an error line, no file changed, nothing left beside
// the folder, the image still on the button.
TEST_F(CrossPromotion, AFailedOrRefusedDownloadKeepsThePreviousImages) {
    // Each error is a part of the expected log line. Half a zip lacks the directory stored at its
    // end. The path, symlink, broken image and archive name rows also carry a sound
    // com.promo.new.png, so one bad entry must refuse the whole archive: that image may not turn
    // up in the folder either.
    const struct {
        const char* name;
        int status;
        std::string body;
        const char* error;
    } cases[] = {
        {"not found", 404, "missing", "HTTP 404"},
        {"not a zip", 200, "PK\x03\x04 this is no archive", "refused"},
        {"truncated zip", 200, kGood.substr(0, kGood.size() / 2), "refused"},
        {"path out of the folder", 200,
         Zip({{"com.promo.new.png", Bytes(ih::test::GradientPng(2, 2))},
              {"../../escape.png", Bytes(ih::test::GradientPng(2, 2))}}),
         "may not be unpacked"},
        {"symlink entry", 200,
         Zip({{"com.promo.new.png", Bytes(ih::test::GradientPng(2, 2))},
              {"link.png", "../prefs.sqlite", S_IFLNK | 0777}}),
         "may not be unpacked"},
        {"broken image", 200,
         Zip({{"com.promo.new.png", Bytes(ih::test::GradientPng(2, 2))},
              {"com.promo.bad.png", Bytes(ih::test::GradientPng(2, 2)).substr(0, 30)}}),
         "broken image 'com.promo.bad.png'"},
        {"entry named like the archive", 200,
         Zip({{"com.test.app.zip", "x"},
              {"com.promo.new.png", Bytes(ih::test::GradientPng(2, 2))}}),
         "named like itself"},
    };
    Serve(200, kGood);
    Game game(Scenes{{"Menu", kScene}}, Settings());
    fixtures::ExpectedErrors expected({"Cross Promotion Kit Not Initialized", "CPK: ", "zip '"});
    game.Load("Menu");
    ASSERT_TRUE(
        RunUntil(game, [] { return CPPluginInitializer::instance->downloadedSuccessfully; }));
    CPPlugin* cp = CPPlugin::instance.get();
    // The launch's own attempt ran before the archive arrived, so the images are loaded by hand to
    // have a texture that can be compared.
    cp->InitializeImages();
    const ih::Texture* before = cp->texture();
    ASSERT_TRUE(before);
    // Names, the bytes of one image and the data folder's listing are kept, since a file could be
    // rewritten under an unchanged name.
    const auto folder = ih::test::Listing(Folder(game));
    const std::string one = ih::test::ReadFile(Folder(game) / "com.promo.one.png");
    const auto data = DataListing(game.root / "data");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.status, c.body);
        // Taken before the download starts, so errors of earlier rows neither end the wait nor
        // satisfy the check.
        const size_t mark = game.Mark();
        CPPluginInitializer::instance->DeleteAndRedownload();
        ASSERT_TRUE(RunUntil(game, [&] {
            for (auto& l : game.Lines("log", mark))
                if (l["level"] == "error") return true;
            return false;
        }));
        // Used just for the failure text. The match below goes through all error lines, because
        // the expected one need not be the last.
        const std::string msg = game.Lines("log", mark).back()["msg"];
        bool named = false;
        for (auto& l : game.Lines("log", mark))
            named |= l["level"] == "error" &&
                     l["msg"].get<std::string>().find(c.error) != std::string::npos;
        EXPECT_TRUE(named) << msg;
        // Despite its name, DeleteAndRedownload leaves the old files in place when the new archive
        // is not accepted.
        EXPECT_EQ(ih::test::Listing(Folder(game)), folder);
        EXPECT_EQ(ih::test::ReadFile(Folder(game) / "com.promo.one.png"), one);
        EXPECT_EQ(DataListing(game.root / "data"), data);
        // Two steps up from data/CP Plugin is the game's root, so that is where "../../escape.png"
        // would have landed.
        EXPECT_FALSE(fs::exists(game.root / "escape.png"));
        // The same pointer, so the texture was neither dropped nor loaded again.
        EXPECT_EQ(cp->texture(), before);
        if (c.status != 200) EXPECT_TRUE(game.Logged("CPK: download retried in 60 seconds", mark));
    }
    // A good archive afterwards replaces the old images whole.
    Serve(200, Zip({{"com.promo.three.png", Bytes(ih::test::GradientPng(5, 5))}}));
    const size_t mark = game.Mark();
    CPPluginInitializer::instance->DeleteAndRedownload();
    // The count covers images and not the archive file, so one image gives "1 images". The mark
    // keeps the first download's line out of the search.
    ASSERT_TRUE(RunUntil(game, [&] { return game.Logged("CPK: 1 images unpacked", mark); }));
    EXPECT_EQ(ih::test::Listing(Folder(game)),
              (std::set<std::string>{"com.promo.three.png", "com.test.app.zip"}));
    EXPECT_EQ(DataListing(game.root / "data"), data);
}

TEST_F(CrossPromotion, NoServerMeansRetriesAndNoFolderContent) {
    // Port 1 on the loopback address is expected to have no listener, so the connection itself
    // fails and there is no HTTP status to report.
    Game game(Scenes{{"Menu", kScene}}, [&] {
        auto s = Settings();
        s["contentServer"] = "http://127.0.0.1:1/cp/";
        return s;
    }());
    fixtures::ExpectedErrors expected({"Cross Promotion Kit Not Initialized", "CPK: download of"});
    game.Load("Menu");
    // Waits for the announcement of the retry and not for the 60 seconds themselves.
    ASSERT_TRUE(RunUntil(game, [&] { return game.Logged("CPK: download retried in 60 seconds"); }));
    EXPECT_TRUE(ih::test::Listing(Folder(game)).empty());
    EXPECT_FALSE(CPPluginInitializer::instance->downloadedSuccessfully);
}

// The schedule on stored days: (stored day, today) → refresh and the day stored afterwards.
TEST_F(CrossPromotion, TheWeeklyRefreshComesAfterSevenDaysOfOneMonthAndAfterAMonthEndReset) {
    // A refresh is due when today's day minus the stored one is at least 7: 10 - 3 = 7 refreshes,
    // 9 - 3 = 6 does not. A stored day equal to the current month's length first becomes 0, and
    // the same check goes on from there: 30 in June becomes 0, then 9 - 0 = 9 refreshes and stores
    // 9, while 6 - 0 = 6 leaves 0 stored.
    const struct {
        int stored;
        ih::LocalDate today;
        bool refresh;
        int storedAfter;
    } cases[] = {
        {3, {2026, 5, 9}, false, 3},     // 6 days
        {3, {2026, 5, 10}, true, 10},    // 7 days
        {31, {2026, 2, 27}, false, 31},  // a 28-day month: no reset, a negative difference
        {31, {2028, 2, 20}, false, 31},  // and a 29-day one
        {31, {2026, 4, 29}, false, 31},  // a 30-day month
        {31, {2026, 3, 5}, false, 0},    // a 31-day month resets; day 5 is too early
        {0, {2026, 3, 7}, true, 7},      // after the reset, the first check on day 7 refreshes
        {30, {2026, 6, 6}, false, 0},    // the last day of June resets in June
        {28, {2026, 2, 5}, false, 0},    // and the 28th in a 28-day February
        {30, {2026, 6, 9}, true, 9},     // where day 9 then refreshes
    };
    Serve(200, kGood);
    Game game(Scenes{{"Menu", kScene}}, Settings());
    fixtures::ExpectedErrors expected({"Cross Promotion Kit Not Initialized"});
    game.Load("Menu");
    ASSERT_TRUE(
        RunUntil(game, [] { return CPPluginInitializer::instance->downloadedSuccessfully; }));
    UpdateManager* um = CPPluginInitializer::instance->updateManager.get();
    ASSERT_TRUE(um);
    int refreshes = 0;
    // Removes the listener the scene wired up, so a due refresh reaches the counter below and not
    // the initializer.
    um->redownload.entries.clear();  // counted here instead of downloading again
    um->redownload.AddListener(ih::Callback<>::Lambda(nullptr, [&] { ++refreshes; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.stored << " -> " << c.today.month << "/" << c.today.day);
        // Both keys are overwritten for each row, so no row depends on the one before. Starting
        // from 2, the counter shows a refresh as 3 and its absence as an unchanged 2.
        game.prefs->SetInt("DailyCounter", 2);
        game.prefs->SetInt("weeklyUpdate", c.stored);
        game.device->SetToday(c.today);
        refreshes = 0;
        um->CheckForDayUpdate();
        EXPECT_EQ(refreshes, c.refresh ? 1 : 0);
        EXPECT_EQ(game.prefs->GetInt("weeklyUpdate", -1), c.storedAfter);
        EXPECT_EQ(game.prefs->GetInt("DailyCounter", -1), c.refresh ? 3 : 2);
    }
    // The counter runs from 0 to 6, so one more step from 6 gives 0 and not 7.
    game.prefs->SetInt("DailyCounter", 6);
    um->UpdateDailyCounter();
    EXPECT_EQ(game.prefs->GetInt("DailyCounter", -1), 0);
}

TEST_F(CrossPromotion, ImagesShowInTurnAndTheButtonOpensTheirStorePages) {
    Serve(200, Zip({{"com.promo.a.png", Bytes(ih::test::GradientPng(2, 2))},
                    {"com.promo.b.jpg", Bytes(ih::test::SolidJpeg(2, 2, 1, 2, 3))},
                    {"com.promo.c.png", Bytes(ih::test::GradientPng(3, 3))}}));
    Game game(Scenes{{"Menu", kScene}}, Settings());
    fixtures::ExpectedErrors expected({"Cross Promotion Kit Not Initialized"});
    game.Load("Menu");
    ASSERT_TRUE(
        RunUntil(game, [] { return CPPluginInitializer::instance->downloadedSuccessfully; }));
    CPPlugin* cp = CPPlugin::instance.get();
    std::vector<int> seen;
    // The index moves on before it is used, so a fresh store begins at 1. With three files the
    // next steps are 2, then 0, and the fourth call is back at 1.
    for (int i = 0; i < 4; ++i) {
        cp->InitializeImages();
        seen.push_back(cp->random);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // The stored value is the index last shown, which lets a later launch carry on from it.
    EXPECT_EQ(game.prefs->GetInt("adImageLoadSequence", -1), 1);

    size_t mark = game.Mark();
    cp->OpenURL();
    // stem() cuts just the last extension, so "com.promo.b.jpg" gives "com.promo.b". The id is
    // taken once and serves for both stores, because opening a page does not move on to another
    // image.
    const std::string id = fs::path(cp->fileNames[1]).stem().string();
    auto urls = game.Lines("url", mark);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["address"], "https://store.example.invalid/apps?id=" + id);

    // The store type is read at the time of the click, so changing it here needs no new scene.
    CPPluginInitializer::instance->storeType = CPPluginInitializer::Store::Amazon;
    mark = game.Mark();
    cp->OpenURL();
    ASSERT_EQ(game.Lines("url", mark).size(), 1u);
    EXPECT_EQ(game.Lines("url", mark)[0]["address"],
              "https://store.example.invalid/products/" + id);

    CPPluginInitializer::instance->storeType = CPPluginInitializer::Store::Apple;
    mark = game.Mark();
    cp->OpenURL();
    // With Apple chosen the click opens no address at all.
    EXPECT_TRUE(game.Lines("url", mark).empty());
    EXPECT_FALSE(cp->filesLoadedAndReady);
}

}  // namespace

namespace {

// A run stopped between the two renames leaves the old folder beside its place: the next start
// puts it back and drops the half-made one.
TEST(PromotionFolder, ARunStoppedBetweenTheRenamesGetsItsPreviousImagesBack) {
    ih::test::TempDir tmp;
    // There is no "CP Plugin" folder here, just the old one, a half-made new one and the download
    // file, as after the first rename.
    fs::create_directories(tmp / "CP Plugin.old");
    fs::create_directories(tmp / "CP Plugin.new");
    ih::test::WriteFile(tmp / "CP Plugin.old/com.promo.one.png", "old");
    ih::test::WriteFile(tmp / "CP Plugin.new/half.png", "new");
    ih::test::WriteFile(tmp / "CP Plugin.download", "PK");
    // With a trailing slash the path's file name is empty in std::filesystem, yet the neighbours
    // "CP Plugin.old" and "CP Plugin.new" must still be found.
    ironhawk::RecoverPromotionFolder(tmp / "CP Plugin/");
    EXPECT_EQ(ih::test::Listing(tmp.path()), (std::set<std::string>{"CP Plugin"}));
    EXPECT_EQ(ih::test::ReadFile(tmp / "CP Plugin/com.promo.one.png"), "old");
}

}  // namespace
