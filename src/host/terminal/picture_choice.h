// Whether the terminal gets the window's picture in place of cells, and how:
// decided once at start from what the probe heard (never from the terminal's
// name), how soon it answered, the multiplexer it may run in, and what the
// reader asked for.
#pragma once
#include <string>

#include "host/terminal/terminal_probe.h"

namespace arblex {

enum class PictureProtocol { none, sixel, kitty };
enum class PictureRequest { automatic, pictures, cells };  // --pictures, --cells

// A terminal farther away than this answers later: a picture per frame would
// cost the reader's link more than cells, so it keeps cells unless asked.
constexpr long localAnswerMicros = 20'000;

struct PictureFacts {
    std::string multiplexer;  // "tmux ($TMUX)", "screen ($STY)" or "" for none
    int columns = 80, rows = 25;
    int pixelWidth = 0, pixelHeight = 0;  // the pty's own pixel size, 0 where unknown
};

// The environment's multiplexer, as PictureFacts names it.
std::string multiplexerOf(const char* term, const char* tmux, const char* sty);

struct PictureChoice {
    PictureProtocol protocol = PictureProtocol::none;
    int cellWidth = 0, cellHeight = 0;  // pixels of one cell
    int maxWidth = 0, maxHeight = 0;    // the largest image the terminal takes, 0 any
    std::string reason;                 // for the log
};

PictureChoice choosePictures(PictureRequest request, const ProbeResult& probe, long answerMicros,
                             const PictureFacts& facts);
const char* protocolName(PictureProtocol protocol);

}  // namespace arblex
