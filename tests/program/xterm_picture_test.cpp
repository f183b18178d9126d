// A real sixel terminal: Debian's xterm as a VT340 under Xvfb, its screen
// taken with ImageMagick's import, compared cell by cell (each cell's mean
// colour) with the window's picture of the same screen; and its mouse, which
// reports pixels, on the picture's titles. Skipped, saying so, where xterm,
// Xvfb or import is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "../../bench/host/terminal/issue_screens.h"
#include "../picture/png_reader.h"
#include "content/article_table.h"
#include "content/stored_screens.h"
#include "host/terminal/picture_raster.h"
#include "pc/vga.h"
#include "picture/console_font.h"
#include "picture_text.h"
#include "reader/menu.h"
#include "reader/palette.h"
#include "reader/screen.h"
#include "reader/viewer.h"
#include "test_folder.h"

extern char** environ;

namespace arblex {
namespace {

using namespace std::chrono_literals;

constexpr auto guard = 60s;
const std::string program = std::string(ARBLEX_BINARY_DIR) + "/arblex";

bool installed(const char* path) {
    return ::access(path, X_OK) == 0;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return -1;
    return pid;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

int run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    pid_t pid = spawn(argv, environment);
    int status = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class XtermPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool :
             {"/usr/bin/xterm", "/usr/bin/Xvfb", "/usr/bin/import", "/usr/bin/xdotool"}) {
            if (!installed(tool))
                GTEST_SKIP() << tool << " is not installed: no real sixel terminal";
        }
        directory_ = makeTestFolder("arblex-xterm");
        // A display number no other server holds, from this process's number;
        // the server is up once its socket is there.
        for (int n = 100 + ::getpid() % 400, tries = 0; tries < 50; ++n, ++tries) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (std::filesystem::exists(lock)) continue;
            xvfb_ = spawn({"/usr/bin/Xvfb", ":" + std::to_string(n), "-screen", "0", "1280x1024x24",
                           "-nolisten", "tcp"},
                          {});
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const auto deadline = std::chrono::steady_clock::now() + guard;
            bool alive = true;
            while (!std::filesystem::exists(socket) &&
                   std::chrono::steady_clock::now() < deadline &&
                   (alive = ::waitpid(xvfb_, nullptr, WNOHANG) == 0))
                std::this_thread::sleep_for(50ms);
            if (alive && std::filesystem::exists(socket)) {
                display_ = "DISPLAY=:" + std::to_string(n);
                break;
            }
            if (alive) end(xvfb_);  // one that ended (another took the number) is reaped already
            xvfb_ = -1;
        }
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    }
    void TearDown() override {
        end(xterm_);
        end(xvfb_);
        if (!directory_.empty()) std::filesystem::remove_all(directory_);
    }
    bool screenshot(test::PngPicture& picture) {
        const std::string path = (directory_ / "screen.png").string();
        return run({"/usr/bin/import", "-window", "root", path}, {display_}) == 0 &&
               test::readPng(path, picture);
    }

    // xterm running the program with pictures (or what runs it), at the
    // screen's top left without borders so that its pixels are the
    // terminal's; the cell's pixels as the log names them once the probe is done.
    void startXterm(const std::string& what = program + " --pictures") {
        const std::filesystem::path log = directory_ / "log";
        const std::string command = "cd " + directory_.string() + " && " + what;
        xterm_ = spawn({"/usr/bin/xterm", "-ti", "vt340", "-geometry", "80x25+0+0", "-bw", "0",
                        "-b", "0", "-fa", "Monospace", "-fs", "11", "-e", "sh", "-c", command},
                       {display_, "ARBLEX_LOG=" + log.string(), "SDL_AUDIODRIVER=dummy"});
        ASSERT_GT(xterm_, 0);
        std::smatch cell;
        const std::regex said("pictures: sixel \\(.*cells of ([0-9]+)x([0-9]+) pixels");
        const auto deadline = std::chrono::steady_clock::now() + guard;
        std::string text;
        while (!std::regex_search(text = readAll(log), cell, said) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(std::regex_search(text, cell, said)) << text;
        area_ = pictureArea(std::stoi(cell[1]), std::stoi(cell[2]), 0, 0, PictureFit::rowsAreCells);
        run({"/usr/bin/xdotool", "mousemove", "20", "20"}, {display_});
    }
    void type(const std::string& keys) {
        run({"/usr/bin/xdotool", "key", "--delay", "100", keys}, {display_});
    }

    // Each text cell's mean colour over its pixels in the picture.
    template <typename Pixel>
    std::vector<std::array<long, 3>> cellMeans(Pixel pixel) const {
        const PixelRect& p = area_.layout.picture;
        const int across = p.width / textColumns, down = p.height / textRows;
        std::vector<std::array<long, 3>> m(textColumns * textRows);
        for (int row = 0; row < textRows; ++row)
            for (int column = 0; column < textColumns; ++column) {
                std::array<long, 3> sum{};
                for (int y = 0; y < down; ++y)
                    for (int x = 0; x < across; ++x) {
                        uint32_t c = pixel(p.x + column * across + x, p.y + row * down + y);
                        sum[0] += c >> 16 & 255;
                        sum[1] += c >> 8 & 255;
                        sum[2] += c & 255;
                    }
                for (long& s : sum) s /= across * down;
                m[row * textColumns + column] = sum;
            }
        return m;
    }

    // The screen is taken until every cell's mean colour is the window's
    // picture's of the screen (a fade ends when it ends), or the time is up.
    void expectOnScreen(const DisplaySnapshot& screen) {
        std::string error;
        std::optional<VgaFont> font = loadVgaFont(error);
        ASSERT_TRUE(font) << error;
        std::vector<uint8_t> indices;
        rasterPicture(*font, screen, area_, indices);
        const TextColours colours = textColours(screen.dac);
        const auto want = cellMeans([&](int x, int y) {
            return colours[indices[static_cast<size_t>(y) * area_.width + x]];
        });
        long worst = 0;
        int worstCell = -1;
        const auto deadline = std::chrono::steady_clock::now() + guard;
        while (std::chrono::steady_clock::now() < deadline) {
            test::PngPicture shot;
            ASSERT_TRUE(screenshot(shot));
            ASSERT_GE(shot.width, area_.width);
            const auto got = cellMeans([&](int x, int y) { return shot.at(x, y); });
            worst = 0;
            for (size_t k = 0; k < got.size(); ++k)
                for (int c = 0; c < 3; ++c) {
                    long d = std::labs(got[k][c] - want[k][c]);
                    if (d > worst) {
                        worst = d;
                        worstCell = static_cast<int>(k);
                    }
                }
            // Sixel colours are whole percents: within 2 of 255 steps.
            if (worst <= 2) break;
            std::this_thread::sleep_for(250ms);
        }
        EXPECT_LE(worst, 2) << "cell " << worstCell / 80 << "," << worstCell % 80;
    }

    std::filesystem::path directory_;
    std::string display_;
    pid_t xvfb_ = -1, xterm_ = -1;
    PictureArea area_{};
};

// The title screen with the menu drawn on it, as the program shows it first.
DisplaySnapshot menuShown() {
    showScreen(menuScreen);
    buildArticleTable();
    menuState = MenuState{};
    drawMenu();
    return {textMemory(), targetPalette.bytes, false, 0, 0};
}

TEST_F(XtermPicture, TheMenuInXtermIsTheWindowsPictureCellByCell) {
    ASSERT_NO_FATAL_FAILURE(startXterm());
    type("n");
    expectOnScreen(menuShown());
}

// Line and page scrolls are the terminal's own (its margins move the sixel pixels):
// what xterm then shows is still the window's picture of the viewer.
TEST_F(XtermPicture, AScrolledArticleInXtermIsTheWindowsPicture) {
    ASSERT_NO_FATAL_FAILURE(startXterm());
    type("n");
    ASSERT_NO_FATAL_FAILURE(expectOnScreen(menuShown()));
    type("Down");
    type("Return");
    // The second article at a scroll offset, as the viewer shows it.
    VgaState shown{};
    auto viewer = [&](uint16_t offset) {
        shown = viewerAt(offset, 1);
        return DisplaySnapshot{shown.textMemory, targetPalette.bytes, false, 0, 0};
    };
    ASSERT_NO_FATAL_FAILURE(expectOnScreen(viewer(0)));
    for (int line = 0; line < 3; ++line) type("Down");
    ASSERT_NO_FATAL_FAILURE(expectOnScreen(viewer(3 * 160)));
    // A page on, then a line back: the terminal moves the rows up and down.
    ASSERT_GE(articleTable.size[1], 3 * 160 + 1600 + windowBytes);
    type("Next");
    ASSERT_NO_FATAL_FAILURE(expectOnScreen(viewer(3 * 160 + 1600)));
    type("Up");
    expectOnScreen(viewer(2 * 160 + 1600));
    const std::string log = readAll(directory_ / "log");
    EXPECT_NE(log.find("arblex: pictures: sixel"), std::string::npos) << log;
}

// xterm reports the mouse in pixels where asked (SGR-Pixels): a click on the
// third title's pixels in the letterboxed picture opens it, the wheel
// scrolls, and Ctrl-C gives the modes back. What xterm was sent is kept by
// script(1), and the screens are read back from it as xterm decoded them.
TEST_F(XtermPicture, AClickOnATitlesPixelsInXtermOpensIt) {
    if (!installed("/usr/bin/script")) GTEST_SKIP() << "/usr/bin/script is not installed";
    const std::filesystem::path typescript = directory_ / "typescript";
    ASSERT_NO_FATAL_FAILURE(
        startXterm("script -q -f -c '" + program + " --pictures' " + typescript.string()));
    const auto deadline = std::chrono::steady_clock::now() + guard;
    std::string text;
    while ((text = readAll(directory_ / "log")).find("arblex: mouse: ") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_NE(text.find("arblex: mouse: pixels"), std::string::npos) << text;

    std::string error;
    std::optional<VgaFont> font = loadVgaFont(error);
    ASSERT_TRUE(font) << error;
    test::ShownPicture shown(*font, area_.cellWidth, area_.cellHeight);
    if (text.find("on the last row scrolls the terminal") != std::string::npos)
        shown.scrollAfterImagesOnTheLastRow();
    auto shows = [&](const std::function<bool(const test::ShownPicture&)>& done) {
        while (std::chrono::steady_clock::now() < deadline) {
            shown.update(readAll(typescript));
            if (done(shown)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    };
    run({"/usr/bin/xdotool", "mousemove", "20", "20"}, {display_});
    run({"/usr/bin/xdotool", "type", "n"}, {display_});
    ASSERT_TRUE(shows([](const test::ShownPicture& s) { return s.menuAt(15); }));
    const std::string x = std::to_string(shown.xOf(30)), y = std::to_string(shown.yOf(17));
    run({"/usr/bin/xdotool", "mousemove", x, y, "click", "1"}, {display_});
    std::vector<std::string> opened;
    ASSERT_TRUE(shows([&](const test::ShownPicture& s) {
        const test::PictureCell first = s.firstLetter(1, 0);
        if (s.row(1).find("Azure Lynx Pack #6") == std::string::npos ||
            (first.colour == 0 && first.background == 0))
            return false;
        opened = s.rows();
        return true;
    })) << shown.row(1);
    run({"/usr/bin/xdotool", "click", "5"}, {display_});  // the wheel, a notch down
    EXPECT_TRUE(shows([&](const test::ShownPicture& s) {
        for (int row = 3; row < 22; ++row)
            if (s.row(row) != opened[static_cast<size_t>(row + 3)]) return false;
        return true;
    })) << "a notch is three lines";
    run({"/usr/bin/xdotool", "key", "ctrl+c"}, {display_});
    bool ended = false;
    while (!(ended = ::waitpid(xterm_, nullptr, WNOHANG) == xterm_) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    if (ended) xterm_ = -1;  // reaped
    EXPECT_TRUE(ended) << "xterm ends with the program";
    const std::string out = readAll(typescript);
    EXPECT_GT(out.rfind("\x1b[?1016l"), out.rfind("\x1b[?1016h"));
    EXPECT_GT(out.rfind("\x1b[?1000l"), out.rfind("\x1b[?1000h"));
}

}  // namespace
}  // namespace arblex
