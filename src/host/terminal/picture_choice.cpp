/*
 * Works out one PictureChoice from the probe's answers, the surroundings and the request, through
 * a chain of early returns. Each refusal leaves protocol at none and says its cause in reason, so
 * the order of the tests settles which cause is logged when several hold. A forced request passes
 * the refusals that follow the --cells test. The cell's pixel size is settled after them, and
 * protocol is set only once that size is known. Nothing is kept between calls.
 */
#include "host/terminal/picture_choice.h"

namespace arblex {
namespace {

// What is known of one cell's pixels: said by the terminal, else worked out
// from its text area or the pty's size; false when nothing says it.
bool cellSize(const ProbeResult& probe, const PictureFacts& facts, int& width, int& height) {
    if (probe.cellWidth > 0 && probe.cellHeight > 0) {
        width = probe.cellWidth;
        height = probe.cellHeight;
    } else if (probe.areaWidth > 0 && probe.areaHeight > 0) {
        // Whole division drops the remainder: 1283 pixels over 80 columns give 16. Columns and
        // rows must not be zero.
        width = probe.areaWidth / facts.columns;
        height = probe.areaHeight / facts.rows;
    } else if (facts.pixelWidth > 0 && facts.pixelHeight > 0) {
        width = facts.pixelWidth / facts.columns;
        height = facts.pixelHeight / facts.rows;
    }
    // An area smaller than the grid, such as 60 pixels over 80 columns, divides to 0 and counts as
    // unknown, though the other dimension may already have been written.
    return width > 0 && height > 0;
}

}  // namespace

std::string multiplexerOf(const char* term, const char* tmux, const char* sty) {
    // A variable that is set but empty counts as unset.
    if (tmux != nullptr && *tmux != '\0') return "tmux ($TMUX)";
    if (sty != nullptr && *sty != '\0') return "screen ($STY)";
    const std::string t = term != nullptr ? term : "";
    // rfind from position 0 tests the prefix alone, so screen-256color matches and xterm-screen
    // does not.
    if (t.rfind("tmux", 0) == 0 || t.rfind("screen", 0) == 0) return "TERM=" + t;
    return "";
}

const char* protocolName(PictureProtocol protocol) {
    switch (protocol) {
        case PictureProtocol::sixel:
            return "sixel";
        case PictureProtocol::kitty:
            return "kitty graphics";
        case PictureProtocol::none:
            break;
    }
    return "cells";
}

PictureChoice choosePictures(PictureRequest request, const ProbeResult& probe, long answerMicros,
                             const PictureFacts& facts) {
    PictureChoice c;
    const bool forced = request == PictureRequest::pictures;
    // Empty when neither protocol was heard, which only a forced request carries past the tests
    // below.
    const std::string said = (probe.kitty ? std::string("kitty graphics answered OK") : "") +
                             (probe.kitty && probe.sixel ? ", " : "") +
                             (probe.sixel ? "device attributes with 4 (sixel)" : "");
    if (request == PictureRequest::cells) {
        c.reason = "--cells";
        return c;
    }
    if (!forced && !facts.multiplexer.empty()) {
        c.reason = "inside " + facts.multiplexer +
                   ", whose redraws would lose a picture (--pictures to try anyway)";
        return c;
    }
    if (!probe.answered && !forced) {
        c.reason = "the terminal did not answer the probe";
        return c;
    }
    if (!probe.kitty && !probe.sixel && !forced) {
        c.reason = probe.attributesSaid
                       ? "neither sixel (no 4 in the device attributes) nor kitty graphics"
                       : "neither sixel (no device attributes) nor kitty graphics";
        return c;
    }
    // The limit itself still passes: 20000 microseconds draws pictures, 20001 does not.
    if (!forced && answerMicros > localAnswerMicros) {
        c.reason = said + ", but the answer took " + std::to_string(answerMicros / 1000) +
                   " ms (over " + std::to_string(localAnswerMicros / 1000) +
                   " ms: a distant terminal; --pictures to draw them anyway)";
        return c;
    }
    if (!cellSize(probe, facts, c.cellWidth, c.cellHeight)) {
        if (!forced) {
            c.reason = said + ", but not the size of a cell in pixels (CSI 16 t, CSI 14 t)";
            return c;
        }
        // Both are set, since cellSize may have left one of them filled in.
        c.cellWidth = 9;  // the VGA's own cell, for want of any other
        c.cellHeight = 16;
    }
    // Kitty wins where both were heard. A forced request with neither heard falls to sixel. The
    // limits stay 0, any size, for kitty.
    c.protocol = probe.kitty ? PictureProtocol::kitty : PictureProtocol::sixel;
    if (c.protocol == PictureProtocol::sixel) {
        c.maxWidth = probe.sixelWidth;
        c.maxHeight = probe.sixelHeight;
    }
    c.reason = (forced ? std::string("--pictures") + (said.empty() ? "" : "; ") : std::string()) +
               said + "; cells of " + std::to_string(c.cellWidth) + "x" +
               std::to_string(c.cellHeight) + " pixels";
    return c;
}

}  // namespace arblex
