// The whole issue in a window, driven by SDL key events: the question, the
// menu, an article, the closing screen that stays, the window closed early,
// the music on SDL's disk driver and a screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "dos/dos_state.h"
#include "dos/process.h"
#include "host/common/host_keys.h"
#include "host/sdl_audio/audio_output.h"
#include "offline_render.h"
#include "pc/sound_output.h"
#include "pc/vga.h"
#include "program/hands.h"
#include "program/program.h"
#include "program/scene.h"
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

bool questionAnswered() {
    return currentScene.load() != Scene::question;
}

// As the composition root has it: the screen for the title and the mouse, M for the sound.
WindowOptions issueOptions() {
    WindowOptions options = WindowSession::squarePixels();
    options.scene = &currentScene;
    options.muted = [] { return audioMuted(); };
    return options;
}

bool inArticle(const PaintedFrame& f) {
    return f.rowText(1).find("Information about ARBLEX") != std::string::npos &&
           f.rowText(1).find("Done-O-Meter") != std::string::npos;
}

bool backInMenu(const PaintedFrame& f) {
    return f.rowText(16).find("Information about ARBLEX") != std::string::npos &&
           f.cell(16, 25).foreground == 0xFFFFFF;
}

// The article's lines moved up by `lines` from `before`, over rows with text.
bool scrolledBy(const PaintedFrame& f, const PaintedFrame& before, int lines) {
    bool text = false;
    for (int row = 4; row < 12; ++row) {
        if (f.rowText(row) != before.rowText(row + lines)) return false;
        text = text || !f.rowText(row).empty();
    }
    return text;
}

// True once the device file holds a run of `samples` of silence after its
// first sound; a guard of a minute.
bool waitForSilence(const std::filesystem::path& deviceFile, size_t samples) {
    const auto guard = std::chrono::steady_clock::now() + 60s;
    const std::string silence(samples, '\x80');
    while (std::chrono::steady_clock::now() < guard) {
        const std::string device = readFileBytes(deviceFile.string());
        const size_t start = device.find_first_not_of('\x80');
        if (start != std::string::npos && device.find(silence, start) != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class WindowProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        installHostKeys({&questionAnswered, [] { toggleAudioMute(); }});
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
        installHostKeys({});
        resetMachine();
    }

    static std::filesystem::path builtSong() {
        return std::filesystem::path(ARBLEX_BINARY_DIR) / "arblex.mus";
    }
    // The song beside the program, and SDL's disk driver writing what the device gets.
    std::filesystem::path playToDiskFile() {
        std::filesystem::copy_file(builtSong(), directory_ / "arblex.mus");
        const std::filesystem::path deviceFile = directory_ / "device.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", deviceFile.c_str(), 1);
        return deviceFile;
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
    if (!std::filesystem::exists(builtSong())) GTEST_SKIP() << "no built arblex.mus";
    const std::filesystem::path deviceFile = playToDiskFile();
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

// The mouse gives the keys: a click on the second visible title opens it, one
// wheel notch is three lines in the viewer, the right button is Esc; the
// title bar shows the keys of each screen in turn.
TEST_F(WindowProgram, TheMouseGivesTheKeysAndTheTitleFollowsTheScreen) {
    WindowSession session(issueOptions());
    const int status = session.run(issueInWindow, [](WindowSession& s) {
        ASSERT_TRUE(s.waitFor(questionShown));
        s.click(30 * 9, 16 * 16 + 8);  // no answer: the question takes only y or n
        s.wheel(-1);
        s.type("n");
        ASSERT_TRUE(s.waitFor(menuShown));
        s.click(30 * 9 + 4, 16 * 16 + 8);  // the second title: Down, Enter
        ASSERT_TRUE(s.waitFor(inArticle));
        const PaintedFrame top = s.latest();
        for (int i = 0; i < 3; ++i) s.press(SDLK_DOWN);
        ASSERT_TRUE(s.waitFor([&](const PaintedFrame& f) { return scrolledBy(f, top, 3); }));
        const PaintedFrame byKeys = s.latest();
        s.wheel(1);
        EXPECT_TRUE(s.waitFor([&](const PaintedFrame& f) { return f.pixels == top.pixels; }))
            << "a notch up is three lines up";
        s.wheel(-1);
        EXPECT_TRUE(s.waitFor([&](const PaintedFrame& f) { return f.pixels == byKeys.pixels; }))
            << "a notch down is three Downs";
        s.click(100, 100, SDL_BUTTON_RIGHT);
        ASSERT_TRUE(s.waitFor(backInMenu)) << "the right button is Esc";
        s.wheel(-1);  // one title down in the menu
        EXPECT_TRUE(
            s.waitFor([](const PaintedFrame& f) { return f.cell(17, 25).foreground == 0xFFFFFF; }));
        s.click(100, 100, SDL_BUTTON_X1);  // back: Esc leaves the issue
        for (int i = 0; i < 600 && !hooksRan; ++i) std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(hooksRan);
        for (int i = 0; i < 600 && s.titles().size() < 4; ++i) std::this_thread::sleep_for(100ms);
        s.click(100, 100);  // a mouse alone closes the closing screen
    });
    EXPECT_EQ(status, 0);
    std::vector<std::string> titles = session.titles();
    titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
    const std::vector<std::string> expected = {
        "ARBLEX 11/93 \u2014 y music, n silence",
        "ARBLEX 11/93 \u2014 \u2191\u2193 pick \u00b7 Enter read \u00b7 Esc leave the issue",
        "ARBLEX 11/93 \u2014 \u2191\u2193 line \u00b7 PgUp PgDn page \u00b7 Esc back to the menu",
        "ARBLEX 11/93 \u2014 \u2191\u2193 pick \u00b7 Enter read \u00b7 Esc leave the issue",
        "ARBLEX 11/93 \u2014 the end: a key or a click closes the window",
    };
    EXPECT_EQ(titles, expected);
}

// F1 at the question is a key like any other (it answers no); once answered
// it is the window's: the key list below the picture, which gives up the room,
// and F1 again gives the very picture back.
TEST_F(WindowProgram, F1ShowsTheKeysBelowThePictureOnceTheQuestionIsAnswered) {
    WindowSession session(issueOptions());
    const int status = session.run(issueInWindow, [](WindowSession& s) {
        ASSERT_TRUE(s.waitFor(questionShown));
        s.press(SDLK_F1);
        ASSERT_TRUE(s.waitFor([](const PaintedFrame& f) {
            return f.rowText(4).find("No, they will all laugh at you!") != std::string::npos;
        }));
        ASSERT_TRUE(s.waitFor(menuShown));
        const PaintedFrame menu = s.latest();
        s.press(SDLK_F1);
        // A line of the font for each legend line, and a margin; at most half the window.
        const int lines =
            static_cast<int>(readerLegend().size() + hostLegend(HandsHost::window).size());
        const int panelTop = 400 - std::min(lines * 16 + 8, 200);
        auto count = [](const PaintedFrame& f, uint32_t colour, int from, int to) {
            int n = 0;
            for (int y = from; y < to; ++y)
                for (int x = 0; x < f.width; ++x) n += f.pixel(x, y) == colour ? 1 : 0;
            return n;
        };
        ASSERT_TRUE(s.waitFor([&](const PaintedFrame& f) {
            return count(f, 0xAAAAAA, panelTop, 400) > 500;
        })) << "the list below the picture";
        const PaintedFrame help = s.latest();
        EXPECT_GT(count(help, 0xFFFFFF, 0, panelTop), 0) << "the picture, its highlight and all";
        EXPECT_EQ(count(help, 0xFFFFFF, panelTop, 400), 0) << "nothing of the picture under it";
        s.press(SDLK_F1);
        EXPECT_TRUE(s.waitFor([&](const PaintedFrame& f) { return f.pixels == menu.pixels; }));
        s.close();
    });
    EXPECT_EQ(status, 0);
}

// M mutes the device while the song plays on, and M again brings it back
// where the song has got to: the stream is the offline render's, but for
// silence while muted (and a ramp of a few milliseconds at either end).
TEST_F(WindowProgram, MSilencesTheDeviceWhileTheSongGoesOn) {
    if (!std::filesystem::exists(builtSong())) GTEST_SKIP() << "no built arblex.mus";
    const std::filesystem::path deviceFile = playToDiskFile();
    constexpr size_t second = 15909;
    WindowSession session(issueOptions());
    const int status = session.run(issueInWindow, [&](WindowSession& s) {
        ASSERT_TRUE(s.waitFor(questionShown));
        s.type("Y");
        ASSERT_TRUE(s.waitFor(menuShown));
        ASSERT_TRUE(waitForSound(deviceFile, second));
        s.type("m");
        ASSERT_TRUE(waitForSilence(deviceFile, second / 2)) << "muted";
        s.type("M");
        ASSERT_TRUE(waitForSound(deviceFile, 4 * second + 2048));
        s.close();
    });
    EXPECT_EQ(status, 0);
    std::vector<std::string> titles = session.titles();
    titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
    const std::string menu =
        "ARBLEX 11/93 \u2014 \u2191\u2193 pick \u00b7 Enter read \u00b7 Esc leave the issue";
    EXPECT_NE(std::find(titles.begin(), titles.end(), menu + " \u00b7 muted"), titles.end())
        << "the title bar says it while muted";
    EXPECT_EQ(titles.back(), menu) << "and no more once the sound is back";
    const std::string device = readFileBytes(deviceFile);
    ASSERT_EQ(compareWithOfflineRender(deviceFile, directory_ / "arblex.mus", directory_, 0), "");
    const std::string render = readFileBytes(directory_ / "render.wav").substr(44);
    const size_t d0 = device.find_first_not_of('\x80'), r0 = render.find_first_not_of('\x80');
    const size_t length = 4 * second;
    ASSERT_GE(device.size() - d0, length);
    ASSERT_GE(render.size() - r0, length);
    std::vector<size_t> differ;
    for (size_t i = 0; i < length; ++i)
        if (device[d0 + i] != render[r0 + i]) differ.push_back(i);
    ASSERT_FALSE(differ.empty()) << "the mute was heard";
    const size_t from = differ.front(), to = differ.back();
    EXPECT_GE(from, second / 2) << "sound before the mute";
    EXPECT_LE(to, length - second / 2) << "the song where it had got to after it";
    size_t silent = 0;
    for (size_t i = from; i <= to; ++i) silent += device[d0 + i] == '\x80' ? 1 : 0;
    EXPECT_GE(silent, to - from + 1 - 2 * 64) << "silence between the ramps";
    EXPECT_GE(to - from, second / 2);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
}  // namespace arblex
