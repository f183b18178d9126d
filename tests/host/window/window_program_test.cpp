// The whole issue in a window, driven by SDL key events: the question, the
// menu, an article, the closing screen that stays, the window closed early,
// the music on SDL's disk driver and a screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "dos/machine.h"
#include "dos/process.h"
#include "host/sdl_audio/audio_output.h"
#include "offline_render.h"
#include "pc/sound_output.h"
#include "pc/vga.h"
#include "program/program.h"
#include "test_folder.h"
#include "window_session.h"

namespace arblex {
namespace {

using namespace std::chrono_literals;

std::atomic<bool> hooksRan{false};
std::atomic<bool> soundStillOn{false};

void lastShutdownHook() {
    soundStillOn = audioOutputHasDevice();
    hooksRan = true;
}

// The composition root's window path, with a hook that sees the others run.
void issueInWindow() {
    addShutdownHook(&lastShutdownHook);
    installSoundOutput(&sdlSoundOutput());
    addShutdownHook(&stopSoundOutput);
    runProgram();
}

bool questionShown(const PaintedFrame& f) {
    return f.rowText(4) == "do you think your system can handle it?";
}

bool menuShown(const PaintedFrame& f) {
    return f.rowText(15).find("How we actually score ansis") != std::string::npos &&
           f.cell(15, 25).foreground == 0xFFFFFF;  // faded all the way in
}

// True once the device file holds `samples` after its first sound; a guard of a minute.
bool waitForSound(const std::filesystem::path& deviceFile, size_t samples) {
    const auto guard = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < guard) {
        const std::string device = readFileBytes(deviceFile.string());
        const size_t start = device.find_first_not_of('\x80');
        if (start != std::string::npos && device.size() - start >= samples) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class WindowProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowSession::useHeadlessDrivers();
        resetMachine();
        attachVga();
        hooksRan = false;
        directory_ = makeTestFolder("arblex-window");
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(directory_);
        resetMachine();
    }

    std::filesystem::path directory_;
    std::filesystem::path saved_;
};

TEST_F(WindowProgram, TheWholeIssueByKeys) {
    WindowSession session;
    const int status = session.run(issueInWindow, [](WindowSession& s) {
        ASSERT_TRUE(s.waitFor(questionShown));
        EXPECT_EQ(s.latest().rowText(0),
                  "ARBLEX for 11/93 (Vol 1, Issue 1) Released December 1st, 1993.");
        s.type("n");
        ASSERT_TRUE(s.waitFor([](const PaintedFrame& f) {
            return f.rowText(4) ==
                   "do you think your system can handle it? No, they will all laugh at you!";
        }));
        ASSERT_TRUE(s.waitFor(menuShown));
        s.press(SDLK_DOWN);
        ASSERT_TRUE(
            s.waitFor([](const PaintedFrame& f) { return f.cell(16, 25).foreground == 0xFFFFFF; }));
        s.press(SDLK_RETURN);
        ASSERT_TRUE(s.waitFor([](const PaintedFrame& f) {
            return f.rowText(1).find("Information about ARBLEX") != std::string::npos &&
                   f.rowText(1).find("Done-O-Meter") != std::string::npos;
        }));
        s.press(SDLK_PAGEDOWN);
        s.press(SDLK_ESCAPE);
        ASSERT_TRUE(s.waitFor([](const PaintedFrame& f) {
            return f.rowText(16).find("Information about ARBLEX") != std::string::npos;
        }));
        s.press(SDLK_ESCAPE);
        for (int i = 0; i < 600 && !hooksRan; ++i) std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(hooksRan) << "the program ended";
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(s.returned()) << "the closing screen stays until a key";
        const PaintedFrame last = s.latest();
        bool drawn = false;
        for (int row = 0; row < 10; ++row) drawn = drawn || !last.rowText(row).empty();
        EXPECT_TRUE(drawn);
        // The cursor, an underline, blinks at row 23, column 1 where DOS goes on.
        auto underline = [](const PaintedFrame& f, int line) {
            return f.pixel(1 * 9 + 4, 23 * 16 + line);
        };
        EXPECT_TRUE(s.waitFor([&](const PaintedFrame& f) {
            return underline(f, 12) == 0 && underline(f, 13) == 0xAAAAAA &&
                   underline(f, 14) == 0xAAAAAA && underline(f, 15) == 0;
        }));
        EXPECT_TRUE(s.waitFor([&](const PaintedFrame& f) { return underline(f, 13) == 0; }));
        s.press(SDLK_SPACE);
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(soundStillOn);
}

TEST_F(WindowProgram, ClosingTheWindowEndsTheProgramWithStatusZero) {
    WindowSession session;
    const int status = session.run(issueInWindow, [](WindowSession& s) {
        ASSERT_TRUE(s.waitFor(questionShown));
        s.type("y");
        ASSERT_TRUE(s.waitFor(menuShown));
        EXPECT_TRUE(audioOutputHasDevice());
        s.close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(hooksRan);
    EXPECT_FALSE(soundStillOn) << "the audio stopped before the end";
}

TEST_F(WindowProgram, F12WritesAScreenshotAndShowsNothing) {
    WindowSession session;
    PaintedFrame before;
    const int status = session.run(issueInWindow, [&](WindowSession& s) {
        ASSERT_TRUE(s.waitFor(questionShown));
        before = s.latest();
        s.press(SDLK_F12);
        s.press(SDLK_F12);
        for (int i = 0; i < 1200 && !std::filesystem::exists("arblex-001.png"); ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(s.latest().pixels, before.pixels);
        s.close();
    });
    EXPECT_EQ(status, 0);
    for (const char* name : {"arblex-000.png", "arblex-001.png"}) {
        const std::string png = readFileBytes(name);
        ASSERT_GE(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        auto word = [&](size_t at) {
            return static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                   static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]);
        };
        EXPECT_EQ(word(16), 720);
        EXPECT_EQ(word(20), 400);
    }
}

// From the first sound on, SDL's disk driver received the engine's own stream.
TEST_F(WindowProgram, MusicReachesTheDiskDeviceAsTheOfflineRenderHasIt) {
    const std::filesystem::path song = std::filesystem::path(ARBLEX_BINARY_DIR) / "arblex.mus";
    if (!std::filesystem::exists(song)) GTEST_SKIP() << "no built arblex.mus";
    std::filesystem::copy_file(song, directory_ / "arblex.mus");
    const std::filesystem::path deviceFile = directory_ / "device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", deviceFile.c_str(), 1);
    WindowSession session;
    const int status = session.run(issueInWindow, [&](WindowSession& s) {
        ASSERT_TRUE(s.waitFor(questionShown));
        s.type("Y");
        ASSERT_TRUE(s.waitFor(menuShown));
        // However slowly a busy machine plays it: two seconds of sound, and a
        // buffer or two more for what the driver has not written out yet.
        EXPECT_TRUE(waitForSound(deviceFile, 2 * 15909 + 2048));
        s.close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(compareWithOfflineRender(deviceFile, directory_ / "arblex.mus", directory_, 2), "");
}

}  // namespace
}  // namespace arblex
