// One terminal spoken to in ANSI over any byte stream, as the VGA's monitor
// and keyboard: the probe, the profile, keys decoded into DOS key codes,
// frames painted at the retrace, the restore sequence on every way out. The
// stream is its transport's (terminal_transport.h); one session per process.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/picture_choice.h"
#include "host/terminal/terminal_profile.h"
#include "host/terminal/terminal_transport.h"

namespace arblex {

struct SessionSettings {
    TerminalFacts facts;  // what the terminal's type and locale say
    std::optional<ColourDepth> forcedColours;
    bool keepPalette = false;  // the terminal's 16 colours are never set
};

// The profile for the terminal, checked to be at least 80x25; nullopt with
// error saying why it cannot be used. Nothing is written.
std::optional<TerminalProfile> chooseSessionProfile(TerminalTransport& stream,
                                                    const SessionSettings& settings,
                                                    std::string& error);

// Whether the window's picture may be drawn in place of cells, and what the
// transport knows that bears on it (a multiplexer, the pixels of its window).
struct SessionPictures {
    PictureRequest request = PictureRequest::automatic;
    PictureFacts facts;
};

// Takes the terminal over: takeOver runs once the restore sequence is known
// (the transport's raw modes, signals, log), then the terminal is asked what
// it does, the screen cleared, and the session becomes the program's waiter.
// Unless the profile says otherwise, a terminal that says its 16 colours has
// them set for fades, and given back at the end. A local terminal that says
// it draws pictures gets the window's picture, unless pictures says otherwise.
void startAnsiSession(TerminalTransport& stream, TerminalProfile profile,
                      std::vector<KeySequence> keys, const std::function<void()>& takeOver,
                      const SessionPictures& pictures = {});
// Paints the last frame and gives the terminal back, leaving the picture in
// place; false when no session was open.
bool closeAnsiSession();

// What a transport tells the session: the size changed (any number of times);
// the terminal is about to be given away for a while (a stop); it is back.
void sessionResized();
void sessionStopping();
void sessionResumed();
// From a crash handler: the terminal's modes and colours back, as far as it goes.
void writeRestoreAtCrash();

struct TerminalStats {
    unsigned long long bytesWritten;
    unsigned long framesWritten;
    unsigned long framesSkipped;
    unsigned long scrolls;         // moves left to the terminal's own scrolling
    unsigned long resizes;         // repaints for resizes, each for any number of them
    unsigned long repliesDropped;  // the terminal's replies that answered nothing asked
};
TerminalStats terminalStats();

}  // namespace arblex
