#include "host/terminal/ansi_session.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "dos/keyboard.h"
#include "dos/process.h"
#include "host/common/display.h"
#include "host/common/frame_pacer.h"
#include "host/common/host_keys.h"
#include "host/common/paced_waiter.h"
#include "host/terminal/frame_writer.h"
#include "host/terminal/palette_emitter.h"
#include "host/terminal/picture_frame.h"
#include "host/terminal/terminal_frame.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_mouse.h"
#include "host/terminal/terminal_probe.h"
#include "pc/vga.h"
#include "picture/console_font.h"

namespace arblex {
namespace {

// A lone Esc is Esc once this long has passed without the rest of a sequence.
constexpr auto escapeWait = std::chrono::milliseconds(40);
// A terminal answers a cursor report at once; one that has not by then never
// will, and is taken to do neither the repeat nor scrolling in margins.
constexpr auto probeWait = std::chrono::milliseconds(500);

// What gives the terminal its modes (and its colours) back, built once the
// terminal is known so that a crash handler can write it as it is: one before
// the probe, one with the colours the probe heard, published when whole.
struct RestoreSequence {
    char bytes[2048] = {};  // room for 16 colours of up to 49 characters each, and images
    size_t size = 0;
    void build(const TerminalProfile& profile, const std::string& colours,
               const std::string& images = "") {
        std::string s = profile.synchronizedOutput ? "\x1b[?2026l" : "";
        s += images;
        s += "\x1b[r\x1b[0m";                                // no scroll region, default colours
        if (switchesCharacterMap(profile)) s += "\x1b[10m";  // the console's usual character map
        if (profile.iceBlink) s += "\x1b[?33l";              // blink blinks again
        if (profile.depth == ColourDepth::linuxConsole) {
            s += consolePaletteReset;
            s += "\x1b\\";
        }
        s += colours;
        s += "\x1b[?7h\x1b[?25h";
        size = s.copy(bytes, sizeof bytes - 1);
    }
};
RestoreSequence restoreSequences[2];
std::atomic<const RestoreSequence*> restoreSequence{&restoreSequences[0]};

TerminalTransport* transport = nullptr;

void writeAll(const char* data, size_t size) {
    transport->write(data, size);
}

// Frames as escape sequences, written in one piece by the writer thread.
class TerminalDisplay final : public Display {
  public:
    bool busy() override { return writer.busy(); }
    void finishFrame() override { writer.drain(); }
    void show(const DisplaySnapshot& snapshot) override {
        if (!notice.empty()) {  // too small for the picture: the notice, once
            if (noticeSent) return;
            noticeSent = true;
            out = prefix + notice;
            prefix.clear();
            send();
            return;
        }
        out.assign(synchronized ? "\x1b[?2026h" : "");
        out += prefix;
        prefix.clear();
        const size_t empty = out.size();
        if (picture)
            picture->paint(snapshot, out);
        else
            frame.paint(snapshot, out);
        if (out.size() == empty) return;
        if (synchronized) out += "\x1b[?2026l";
        send();
    }

    TerminalFrame frame;
    std::unique_ptr<PictureFrame> picture;  // the window's picture in place of cells
    FrameWriter writer;
    TerminalStats stats{};
    std::string prefix;        // sent before the next frame's cells
    bool synchronized = true;  // frames in synchronized-output marks
    std::string notice;        // shown instead of the picture while it does not fit
    bool noticeSent = false;

  private:
    void send() {
        stats.bytesWritten += out.size();
        ++stats.framesWritten;
        writer.submit(out);
    }
    std::string out;
};

struct Terminal {
    bool active = false;
    KeyDecoder decoder;
    HostClock::time_point escapeDeadline{};
    TerminalProfile profile;  // as the probe confirmed it
    TerminalDisplay display;
    FramePacer pacer{display};
    ProbeReader replies;  // the terminal's answers, taken out of the keys whenever they come
    MouseForm mouse = MouseForm::none;  // SGR mouse reports asked for, in this form
    MouseReports mouseReports;
    unsigned long resizes = 0;
    PictureChoice pictures;                   // as the picture was last laid out
    int ptyCellWidth = 0, ptyCellHeight = 0;  // the cell by the pty's pixel size, 0 unknown
    bool lastRowScrolls = false;  // a sixel image ending on the last row scrolls the terminal
};

Terminal& terminal() {
    static Terminal instance;
    return instance;
}

void forgetScreen(Terminal& t) {
    t.display.frame.invalidate();
    if (t.display.picture) {
        // The mouse, the cursor and the images' cursor rule are given back on
        // a stop, so they are taken again here.
        t.display.prefix = t.display.picture->removeImages() +
                           "\x1b[0m\x1b[2J\x1b[?25l\x1b[?8452h" + mouseOn(t.mouse);
        t.display.picture->invalidate();
        return;
    }
    // So are the PC character map and the mouse.
    t.display.prefix = std::string("\x1b[0m\x1b[?7l\x1b[2J") +
                       (switchesCharacterMap(t.profile) ? "\x1b[11m" : "") + mouseOn(t.mouse);
}

std::optional<VgaFont> pictureFont;

// The scroll after an image on the last row comes only where the picture's
// last row is the screen's.
void tellPictureOfLastRow(Terminal& t, int rows) {
    if (t.display.picture)
        t.display.picture->imagesOnTheLastRowScroll(t.lastRowScrolls && rows == textRows);
}

// A font zoom changes the cell's pixels, which the pty's pixel size follows
// where the terminal keeps it: the picture is laid out again for the new
// cell. Only a change of the pty's own figure counts (a terminal's answer at
// start and the pty's may differ by a border).
void followCellSize(Terminal& t, int columns, int rows) {
    int width = 0, height = 0;
    if (!t.display.picture || !transport->pixelSize(width, height)) return;
    const int across = width / columns, down = height / rows;
    if (across <= 0 || down <= 0 || (across == t.ptyCellWidth && down == t.ptyCellHeight)) return;
    const bool changed = t.ptyCellWidth > 0;
    t.ptyCellWidth = across;
    t.ptyCellHeight = down;
    if (!changed) return;
    t.pictures.cellWidth = across;
    t.pictures.cellHeight = down;
    t.display.picture = std::make_unique<PictureFrame>(t.pictures, *pictureFont);
    tellPictureOfLastRow(t, rows);
    t.mouseReports.place({t.mouse, true, t.display.picture->area()});
    std::fprintf(stderr, "arblex: pictures: cells now of %dx%d pixels (the pty's size)\n", across,
                 down);
}

void repaintAll(Terminal& t) {
    forgetScreen(t);
    t.pacer.present(true);
}

// The notice in whatever room there is, wrapped at the terminal's width.
std::string sizeNotice(int columns, int rows) {
    std::string text = "ARBLEX needs 80x25; this terminal is now " + std::to_string(columns) + "x" +
                       std::to_string(rows);
    std::string out = "\x1b[0m\x1b[2J";
    const size_t width = columns > 0 ? static_cast<size_t>(columns) : 1;
    for (int row = 0; row < rows && !text.empty(); ++row) {
        out += "\x1b[" + std::to_string(row + 1) + "H" + text.substr(0, width);
        text.erase(0, std::min(width, text.size()));
    }
    return out;
}

// However many resizes came since the last frame, the next frame repaints
// once: the picture where it fits, else the notice; the program goes on.
void resized(Terminal& t) {
    int columns = 0, rows = 0;
    if (!transport->size(columns, rows)) return;
    bool fits = columns >= 80 && rows >= 25;
    std::string notice = fits ? "" : sizeNotice(columns, rows);
    if (!notice.empty() && notice == t.display.notice) return;
    t.display.notice = notice;
    t.display.noticeSent = false;
    tellPictureOfLastRow(t, rows);
    // Resizes that come while a repaint is still to go out share it.
    if (!t.pacer.repaintPending()) ++t.resizes;
    forgetScreen(t);  // the images go as the picture they were laid out for
    if (columns > 0 && rows > 0) followCellSize(t, columns, rows);
    t.pacer.invalidate();
}

// The host's own keys (M) stay here once the question is answered.
void queueCodes(const std::vector<uint8_t>& codes) {
    static HostKeyFilter hostKeys;
    for (uint8_t code : codes)
        if (!hostKeys.take(code)) queueKeyCode(code);
}

// Returns true when keys were queued.
bool readInput(Terminal& t) {
    uint8_t bytes[256];
    ssize_t n = transport->read(bytes, sizeof bytes);
    if (n < 0) exitProgram(1);  // the terminal has gone away
    if (n == 0) return false;
    std::vector<uint8_t> keys;
    t.replies.feed(bytes, static_cast<size_t>(n), keys);
    // Ctrl-C is read as a byte, so that it interrupts this program alone and
    // not a make or a script that started it.
    const int interrupt = transport->interruptByte();
    if (interrupt >= 0 && !keys.empty() &&
        std::memchr(keys.data(), interrupt, keys.size()) != nullptr)
        exitProgram(128 + SIGINT);
    std::vector<uint8_t> codes;
    if (t.mouse != MouseForm::none) {
        std::vector<uint8_t> rest;
        t.mouseReports.feed(keys.data(), keys.size(), currentScene.load(), vga().textMemory, rest,
                            codes);
        t.decoder.feed(rest.data(), rest.size(), codes);
    } else {
        t.decoder.feed(keys.data(), keys.size(), codes);
    }
    if (t.decoder.pending() || t.replies.holding())
        t.escapeDeadline = HostClock::now() + escapeWait;
    queueCodes(codes);
    return !codes.empty();
}

// Keys, the Esc timeout and signals, for the shared waiter.
class TerminalEvents final : public EventSource {
  public:
    bool poll(HostClock::time_point now) override {
        Terminal& t = terminal();
        if ((!t.decoder.pending() && !t.replies.holding()) || now < t.escapeDeadline) return false;
        // What was held as the start of a reply is keys after all (a lone Esc).
        std::vector<uint8_t> keys, codes;
        t.replies.flush(keys);
        t.decoder.feed(keys.data(), keys.size(), codes);
        t.decoder.flush(codes);
        queueCodes(codes);
        return !codes.empty();
    }
    bool waitForEvents(HostClock::time_point wake) override {
        Terminal& t = terminal();
        if ((t.decoder.pending() || t.replies.holding()) && t.escapeDeadline < wake)
            wake = t.escapeDeadline;
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - HostClock::now());
        if (wait.count() < 0) wait = wait.zero();
        timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                         static_cast<long>(wait.count() % 1'000'000'000)};
        pollfd fds[2] = {{transport->inputDescriptor(), POLLIN, 0},
                         {transport->eventDescriptor(), POLLIN, 0}};
        int ready = ::ppoll(fds, fds[1].fd >= 0 ? 2 : 1, &timeout, nullptr);
        if (ready <= 0) return false;
        if (fds[1].revents & POLLIN) transport->handleEvents();
        return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && readInput(t);
    }
};

TerminalEvents events;
PacedWaiter waiter{terminal().pacer, events};

// Writes a question and reads the terminal's answers into reader (for up to
// probeWait, until answered() holds); keys typed meanwhile go to the program.
template <typename Reader, typename Answered>
void askTerminal(Terminal& t, const std::string& question, Reader& reader, Answered answered) {
    writeAll(question.data(), question.size());
    t.display.stats.bytesWritten += question.size();
    std::vector<uint8_t> keys;
    const auto deadline = HostClock::now() + probeWait;
    while (!answered()) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - HostClock::now());
        pollfd fd{transport->inputDescriptor(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) break;
        uint8_t bytes[256];
        ssize_t n = transport->read(bytes, sizeof bytes);
        if (n < 0) break;
        // The probe's replies, late or repeated, are taken out of every answer.
        if constexpr (std::is_same_v<Reader, ProbeReader>) {
            reader.feed(bytes, static_cast<size_t>(n), keys);
        } else {
            std::vector<uint8_t> passed;
            t.replies.feed(bytes, static_cast<size_t>(n), passed);
            reader.feed(passed.data(), passed.size(), keys);
        }
    }
    // A reply cut off at the end of the wait is held for the rest of it.
    if constexpr (std::is_same_v<Reader, ProbeReader>) {
        reader.finish();
        if (reader.holding()) t.escapeDeadline = HostClock::now() + escapeWait;
    } else {
        reader.flush(keys);
    }
    std::vector<uint8_t> codes;
    t.decoder.feed(keys.data(), keys.size(), codes);
    queueCodes(codes);
}

// Asks the terminal what it does (see terminal_probe.h).
ProbeResult probeTerminal(Terminal& t, bool cp437Bytes, bool askColours, bool askPictures,
                          long& answerMicros, std::string& logLine) {
    ProbeReader& reader = t.replies;
    const auto start = HostClock::now();
    askTerminal(t, probeRequest(cp437Bytes, askColours, askPictures), reader,
                [&] { return reader.reportsRead() >= probeReplies; });
    ProbeResult result = reader.result();
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(HostClock::now() - start);
    answerMicros = static_cast<long>(took.count());
    if (!result.answered) {
        logLine = "arblex: terminal probe: no reply in " + std::to_string(probeWait.count()) +
                  " ms; neither repeat (CSI b) nor scrolling in margins used\n";
    } else {
        logLine =
            "arblex: terminal probe: replied in " + std::to_string(took.count()) +
            " us; repeat (CSI b): " + (result.repeats ? "yes" : "no") +
            "; scrolling in margins: " + (result.scrollsInMargins ? "yes" : "no") +
            (askColours ? std::string("; colours said (OSC 4): ") + (result.palette ? "yes" : "no")
                        : std::string()) +
            "\n";
    }
    return result;
}

// The picture in place of cells, where the choice says so and the font is there.
void startPictures(Terminal& t, PictureChoice& choice) {
    if (choice.protocol == PictureProtocol::none) return;
    std::string error;
    pictureFont = loadVgaFont(error);
    if (!pictureFont) {
        choice.protocol = PictureProtocol::none;
        choice.reason = error;
        return;
    }
    t.display.picture = std::make_unique<PictureFrame>(choice, *pictureFont);
    t.pictures = choice;
}

// Whether an image ending on the terminal's last row scrolls it (xterm does,
// for any taller than a sixel band, whatever 8452 says) or leaves the cursor
// beside it: a black line a cell high at the last row's fifth column, then
// where the cursor went. The screen is blank, and erased after.
bool askWhetherLastRowScrolls(Terminal& t, int rows, int cellHeight) {
    const std::vector<uint8_t> black(static_cast<size_t>(std::max(cellHeight, 1)), 0);
    const std::string question =
        "\x1b[" + std::to_string(rows) + ";5H" +
        sixelImage(black.data(), 1, static_cast<int>(black.size()), TextColours{}) + "\x1b[6n";
    t.replies.awaitReport();
    askTerminal(t, question, t.replies, [&] { return t.replies.awaitedReportRead(); });
    return t.replies.awaitedReportRead() &&
           (t.replies.awaitedReportRow() < rows || t.replies.awaitedReportColumn() < 5);
}

// Asks, once the probe has shown the terminal answers, whether it reports
// the mouse in SGR form, and in pixels where a picture would want them.
MouseForm askForMouse(Terminal& t, bool picture) {
    MouseQueryReader reader;
    askTerminal(t, mouseQuery(picture), reader, [&] { return reader.done(); });
    return reader.form(picture);
}

}  // namespace

std::optional<TerminalProfile> chooseSessionProfile(TerminalTransport& stream,
                                                    const SessionSettings& settings,
                                                    std::string& error) {
    std::optional<TerminalProfile> profile =
        chooseProfile(settings.facts, settings.forcedColours, error);
    if (!profile) return std::nullopt;
    if (settings.keepPalette) profile->setsPalette = false;
    int columns = 0, rows = 0;
    if (!stream.size(columns, rows) || columns < 80 || rows < 25) {
        error = "arblex: the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
                "; ARBLEX needs at least 80x25";
        return std::nullopt;
    }
    return profile;
}

void startAnsiSession(TerminalTransport& stream, TerminalProfile profile,
                      std::vector<KeySequence> keys, const std::function<void()>& takeOver,
                      const SessionPictures& pictures) {
    Terminal& t = terminal();
    transport = &stream;
    t.decoder = KeyDecoder(std::move(keys));
    t.active = true;
    restoreSequences[0].build(profile, "");
    restoreSequence.store(&restoreSequences[0]);
    if (takeOver) takeOver();

    // Push what the terminal showed into its scrollback, then ask it what it does.
    int columns = 80, rows = 25;
    stream.size(columns, rows);
    std::string push = "\x1b[" + std::to_string(rows) + ";1H" + std::string(rows, '\n') + "\x1b[H";
    writeAll(push.data(), push.size());
    t.display.stats.bytesWritten += push.size();
    std::string probeLog;
    long answerMicros = 0;
    // The console draws no pictures, and --cells asks nothing of them.
    const bool askPictures =
        pictures.request != PictureRequest::cells && profile.depth != ColourDepth::linuxConsole;
    ProbeResult probe = probeTerminal(t, profile.cp437Bytes, profile.setsPalette, askPictures,
                                      answerMicros, probeLog);
    confirmByProbe(profile, probe);
    PictureFacts facts = pictures.facts;
    facts.columns = columns;
    facts.rows = rows;
    PictureChoice choice = choosePictures(askPictures ? pictures.request : PictureRequest::cells,
                                          probe, answerMicros, facts);
    startPictures(t, choice);
    if (facts.pixelWidth > 0 && facts.pixelHeight > 0) {
        t.ptyCellWidth = facts.pixelWidth / columns;
        t.ptyCellHeight = facts.pixelHeight / rows;
    }
    if (t.display.picture) profile.setsPalette = false;  // the picture carries its colours
    t.lastRowScrolls = choice.protocol == PictureProtocol::sixel &&
                       askWhetherLastRowScrolls(t, rows, choice.cellHeight);
    tellPictureOfLastRow(t, rows);
    // Over a picture the reports go through its layout, since its text cells
    // are not the terminal's.
    t.mouse = probe.answered ? askForMouse(t, t.display.picture != nullptr) : MouseForm::none;
    if (t.display.picture) t.mouseReports.place({t.mouse, true, t.display.picture->area()});
    // Kitty's images on the screen go with the restore (a crash, a stop, the
    // end); sixel pixels go only with the screen's erase.
    const std::string images =
        choice.protocol == PictureProtocol::kitty ? "\x1b_Ga=d,d=A,q=2\x1b\\" : "";
    // The images' cursor rule goes back with the rest, for the shell's own pictures.
    restoreSequences[1].build(profile,
                              (profile.setsPalette ? paletteRestore(probe) : "") +
                                  mouseOff(t.mouse) + (t.display.picture ? "\x1b[?8452l" : ""),
                              images);
    restoreSequence.store(&restoreSequences[1]);
    t.profile = profile;
    t.display.frame = TerminalFrame(profile);
    t.display.synchronized = profile.synchronizedOutput;
    std::fputs(probeLog.c_str(), stderr);
    std::fprintf(stderr, "arblex: pictures: %s (%s)\n", protocolName(choice.protocol),
                 choice.reason.c_str());
    if (choice.protocol == PictureProtocol::sixel)
        std::fprintf(stderr, "arblex: pictures: an image ending on the last row %s\n",
                     t.lastRowScrolls ? "scrolls the terminal: scrolled back, the top row again"
                                      : "leaves the terminal as it is");
    std::fprintf(stderr, "arblex: mouse: %s%s\n", mouseFormName(t.mouse),
                 t.display.picture && t.mouse != MouseForm::none
                     ? ", placed on the picture's text cells by its layout"
                     : "");
    std::fprintf(stderr, "arblex: colours: %s (%s)%s; scrolling by the terminal: %s\n",
                 colourDepthName(profile.depth), profile.reason.c_str(),
                 profile.setsPalette ? "; fades by the terminal's palette (OSC 4)" : "",
                 profile.scroll == ScrollForm::parameter ? "CSI S/T"
                 : profile.scroll == ScrollForm::index   ? "line feed / reverse index"
                                                         : "none");
    installWaiter(&waiter);

    // Start on a clear screen, the mouse reported where it can be.
    std::string start = std::string("\x1b[H\x1b[0m\x1b[2J\x1b[?7l") +
                        (switchesCharacterMap(profile) ? "\x1b[11m" : "") +
                        (profile.iceBlink ? "\x1b[?33h" : "") + mouseOn(t.mouse);
    // Pictures: no cursor over them, and the cursor left beside the last one
    // drawn rather than below it, where a picture ending on the last row would scroll.
    if (t.display.picture) start += "\x1b[?25l\x1b[?8452h";
    writeAll(start.data(), start.size());
    t.display.stats.bytesWritten += start.size();
    t.display.writer.start([](const char* data, size_t size) { transport->write(data, size); });
}

bool closeAnsiSession() {
    Terminal& t = terminal();
    if (!t.active) return false;
    t.pacer.present(true);
    t.display.writer.stop();
    const VgaState& v = vga();
    std::string end;
    // The picture's images go, and the closing screen stays in cells, as the
    // shell will show it.
    if (t.display.picture) {
        // Kitty's images go with the restore sequence, sixel's with the erase.
        end = "\x1b[?8452l\x1b[0m\x1b[2J";
        if (t.display.notice.empty()) {
            TerminalFrame cells(t.profile);
            cells.paint(snapshotOf(v), end);
        }
    }
    // The picture stays after the terminal has its own colours back, so it is
    // painted once more in colours of its own.
    if (t.profile.setsPalette && t.display.notice.empty()) {
        if (t.display.synchronized) end = "\x1b[?2026h";
        end += pictureInOwnColours(t.profile, snapshotOf(v));
    }
    const RestoreSequence* restore = restoreSequence.load();
    end.append(restore->bytes, restore->size);
    // The closing screen shows the cursor where the shell is to go on; every
    // other way out leaves it on a fresh line below the picture.
    if (v.cursorVisible) {
        end += "\x1b[" + std::to_string(v.cursorRow + 1) + ";" +
               std::to_string(v.cursorColumn + 1) + "H";
    } else {
        end += "\x1b[25;1H\r\n";
    }
    writeAll(end.data(), end.size());
    installWaiter(nullptr);
    t.active = false;
    return true;
}

void sessionResized() {
    resized(terminal());
}

void sessionStopping() {
    Terminal& t = terminal();
    t.display.finishFrame();
    const RestoreSequence* r = restoreSequence.load();
    writeAll(r->bytes, r->size);
    writeAll("\x1b[25;1H\r\n", 9);
}

void sessionResumed() {
    repaintAll(terminal());
}

void writeRestoreAtCrash() {
    if (!terminal().active) return;
    const RestoreSequence* r = restoreSequence.load();
    transport->writeAtCrash(r->bytes, r->size);
    transport->writeAtCrash("\x1b[25;1H\r\n", 9);
}

TerminalStats terminalStats() {
    TerminalStats stats = terminal().display.stats;
    stats.framesSkipped = terminal().pacer.framesDropped();
    stats.scrolls = terminal().display.frame.scrollsSent();
    stats.resizes = terminal().resizes;
    stats.repliesDropped = static_cast<unsigned long>(terminal().replies.repliesDropped());
    return stats;
}

}  // namespace arblex
