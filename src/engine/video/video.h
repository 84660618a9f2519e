#pragma once
// Full-screen video playback. The video system knows the videos (file name -> length, from the
// VideoClip assets of a content library or added by code). PlayFullScreenVideo traces "video",
// then suspends the game for the video's length: the game clock stands still while the real
// clock runs (headless, it just advances), and onEnd runs when the suspension ends.
//   - An unknown file logs a warning and plays nothing: the game goes on and onEnd runs at the
//     start of the next frame. In a world without InstallVideo it is an error and onEnd runs
//     at once.
//   - A video asked for while the game is suspended (another video, an ad) starts at the first
//     frame after that suspension ends.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.h"

namespace ih {

class ContentLibrary;
class World;

class VideoSystem : public System {
public:
    // Every VideoClip asset of the library. A length that is not a finite number >= 0 is
    // refused with a warning; a file named twice keeps its first length.
    void AddClips(const ContentLibrary& lib);
    bool Add(std::string file, float length);
    // Seconds, or a negative number for an unknown file. Exact name first, then the last part
    // of each known path ("Robot.mp4" finds "videos/Robot.mp4").
    float Length(std::string_view file) const;

    void Play(std::string file, std::function<void()> onEnd);
    // The file on screen, empty when none: what a window draws.
    const std::string& playing() const { return playing_; }

    void OnFrameBegin() override;

private:
    struct Entry {
        std::string file;
        float length;
    };
    struct Request {
        std::string file;
        std::function<void()> onEnd;
    };
    void Start(Request r);

    std::vector<Entry> entries_;
    std::vector<Request> waiting_;             // asked for while suspended
    std::vector<std::function<void()>> late_;  // onEnd of videos that did not play
    std::string playing_;
};

// Adds the video system unless the world has one; with a library, adds its videos. Call
// between frames.
VideoSystem& InstallVideo(World& w, const ContentLibrary* lib = nullptr);

void PlayFullScreenVideo(World& w, std::string file, std::function<void()> onEnd = {});

}  // namespace ih
