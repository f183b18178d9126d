/*
 * Turns an issue into its finished output: a program with the encoded pack at its end, a web page,
 * a PNG for each article and screen, a WAV of the music and a README. writeIssue encodes the pack
 * once, hands the same bytes to the program and the page, and runs the writers in turn. Each
 * writer returns an error text, empty for success, and the first error stops the rest. Everything
 * goes out through the OutputFolder, either with write() or, for pictures and sound, by asking it
 * for a path, writing there and then calling record().
 */
#include "issue_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "command/command_line.h"
#include "content/text_screen.h"
#include "kit_input.h"
#include "module_render.h"
#include "pc/cp437.h"
#include "picture/console_font.h"
#include "picture/text_picture.h"
#include "program/carrier_mark.h"
#include "program/packed_issue.h"
#include "reader/palette.h"
#include "wav_file.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;

const char* const pageNotices = "LICENSES.txt";  // beside an installed page

// The largest files the kit takes from the generic parts: the page's
// index.html and each of its scripts, and the program (a pack at most beside it).
constexpr size_t indexLimit = 1 << 20;
// Also the limit for the notices file beside the page.
constexpr size_t scriptLimit = 64u << 20;
constexpr size_t programLimit = 256u << 20;

// Serves for binary files too, as carrierImage does with the program: a std::string holds any
// byte, zeros included. `error` is set only when nothing is returned.
std::optional<std::string> readText(const fs::path& path, size_t limit, std::string& error) {
    InputReading reading = readInput(path, limit);
    if (!reading.bytes) {
        error = "cannot read " + shownArgument(path.string()) + ": " + reading.error;
        return std::nullopt;
    }
    return std::string(reading.bytes->begin(), reading.bytes->end());
}

// Only the control bytes removed, what a maker's text keeps in a file the
// kit writes: tabs become spaces, other bytes below 0x20 and 0x7F go.
std::string withoutControlBytes(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the test for 0x20,
        // so CP437 letters would be lost without this cast.
        const auto byte = static_cast<uint8_t>(c);
        if (c == '\t') {
            out += ' ';
        } else if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        }
    }
    return out;
}

// A maker's text in the README, which is UTF-8: CP437 letters as themselves,
// control bytes (escape sequences among them) left out.
std::string readmeText(const std::string& text) {
    std::string out;
    for (char c : withoutControlBytes(text)) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // One CP437 byte can become several bytes of UTF-8, so the result may be longer than
            // the text that came in.
            out += cp437Utf8(byte);
        }
    }
    return out;
}

// The name in a comment of issue-pack.js: nothing that could end the comment.
std::string shownName(const std::string& name) {
    return printableText(name);
}

// Goes through the text once, character by character, so the & of an entity it has just written is
// not escaped again.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : withoutControlBytes(text)) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Takes three bytes at a time as one 24-bit number and writes it as four digits of six bits. A
// short last group is filled with zero bits and marked with =: the two bytes 4D 61 make the number
// 4D6100, digits 19, 22 and 4, and so "TWE=".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) n |= uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

std::string title(const IssuePack& pack, int index) {
    const auto& t = pack.titles[static_cast<size_t>(index)];
    std::string text(t.begin(), t.end());
    // Drops the padding that fills the fixed-width field. For a title of spaces only,
    // find_last_not_of gives npos, and npos + 1 wraps to 0, which makes the result empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The scripts index.html loads from beside itself, in its order.
std::vector<std::string> pageScripts(const std::string& html) {
    std::vector<std::string> scripts;
    // Finds only tags written exactly like this, with src as the first attribute and in double
    // quotes. A script in the page written another way would not be copied.
    const std::string mark = "<script src=\"";
    for (size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at)) {
        at += mark.size();
        const std::string name = html.substr(at, html.find('"', at) - at);
        // A kit-built page given as the generic one: its pack is not copied, but replaced.
        if (name.find_first_of(":/") == std::string::npos && name != "issue-pack.js" &&
            std::find(scripts.begin(), scripts.end(), name) == scripts.end()) {
            scripts.push_back(name);
        }
    }
    return scripts;
}

std::string writeProgram(const fs::path& program, const std::vector<uint8_t>& pack,
                         OutputFolder& out) {
    std::vector<uint8_t> image;
    std::string error;
    if (!carrierImage(program, pack, image, error)) return error;
    return out.write("arblex", image, true);
}

// A string as a JavaScript literal: quotes, backslashes and the line ends
// JavaScript knows (U+2028, U+2029 among them) escaped.
std::string javaScriptString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (text.compare(i, 3, "\u2028") == 0 || text.compare(i, 3, "\u2029") == 0) {
            // Both separators are three bytes in UTF-8 and differ only in the last, A8 or A9. The
            // loop adds one more to i, so adding 2 here passes over the whole character.
            out += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else if (c == '<') {
            out += "\\x3c";  // never a </script> however the file is used
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string writePage(const fs::path& page, const IssuePack& pack,
                      const std::vector<uint8_t>& packBytes,
                      const std::vector<std::string>& artDescriptions, OutputFolder& out) {
    std::string error;
    auto index = readText(page / "index.html", indexLimit, error);
    if (!index) return error;
    if (error = out.write("web/index.html", issueIndexHtml(*index, pack)); !error.empty()) {
        return error;
    }
    // Goes by the page as it was read, not as it was written above, so the list holds the generic
    // page's own scripts. issue-pack.js is made further down.
    for (const std::string& file : pageScripts(*index)) {
        auto text = readText(page / file, scriptLimit, error);
        if (!text) return error;
        if (error = out.write("web/" + file, *text); !error.empty()) return error;
    }
    // The notices are optional: a page folder without them is no error, but a file that is there
    // and cannot be read is.
    if (fs::is_regular_file(page / pageNotices)) {
        auto notices = readText(page / pageNotices, scriptLimit, error);
        if (!notices) return error;
        if (error = out.write(std::string("web/") + pageNotices, *notices); !error.empty()) {
            return error;
        }
    }
    // Base64 has no quotes or backslashes, so the pack can stand between quotes as it is, while
    // the name goes through shownName because it sits in a comment.
    std::string script = "// The issue \"" + shownName(pack.name) +
                         "\", packed by arblex-kit (pack version " + std::to_string(packVersion) +
                         ").\nglobalThis.arblexIssuePack = \"" + base64(packBytes) + "\";\n";
    // The variable is left undefined when there was no alt.txt. The entries keep the order of its
    // lines, articles first, then menu and closing screen.
    if (!artDescriptions.empty()) {
        script += "// What each screen's art shows, from alt.txt.\nglobalThis.arblexIssueAlt = [";
        for (size_t i = 0; i < artDescriptions.size(); ++i)
            script += (i == 0 ? "" : ", ") + javaScriptString(artDescriptions[i]);
        script += "];\n";
    }
    return out.write("web/issue-pack.js", script);
}

std::string writePictures(const IssuePack& pack, OutputFolder& out) {
    std::string error;
    std::optional<VgaFont> font = loadVgaFont(error);
    if (!font) return error;
    const uint8_t* cells = pack.cells.data();
    // Each call draws from where the last one stopped and moves `cells` on by the rows drawn, so
    // calls must follow the order in which FolderReader joined the pictures: articles, menu, exit.
    // An article of 3520 bytes is 22 rows and moves the pointer by 3520.
    auto draw = [&](const std::string& name, int rows) {
        const std::string relative = "pictures/" + name + ".png";
        const bool ok = writeTextPicture(out.pathFor(relative).string(), *font, cells, rows,
                                         targetPalette.bytes, 1, error);
        cells += rows * rowBytes;
        // Recorded only after the picture is written in full; a failure to record counts as a
        // failed drawing.
        if (ok) error = out.record(relative);
        return ok && error.empty();
    };
    for (int i = 0; i < articleCount; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", i);
        if (!draw(name, pack.sizes[static_cast<size_t>(i)] / rowBytes)) return out.named(error);
    }
    if (!draw("menu", screenRows) || !draw("exit", screenRows)) return out.named(error);
    return {};
}

std::string writeMusic(const IssuePack& pack, OutputFolder& out, double& seconds) {
    std::string error;
    // The module is rendered against the size of the cells, the same figure that checkModule was
    // given when the folder was read.
    const ModuleRender render =
        renderKitModule(pack.module, static_cast<uint32_t>(pack.cells.size()), error, true);
    if (!error.empty()) return error;
    // Mono sound has one sample per step, so the count over the rate is the length: at 15909 Hz,
    // 318,180 samples last 20 seconds.
    seconds = static_cast<double>(render.samples.size()) / kitSampleRate;
    WavWriter wav(kitSampleRate);
    const fs::path path = out.pathFor("music.wav");
    // The || stops at the first step that fails, so wav.error() belongs to that step, and the file
    // is recorded only once finish() has succeeded.
    if (!wav.open(path.string()) || !wav.write(render.samples.data(), render.samples.size()) ||
        !wav.finish()) {
        return "cannot write " + out.shown("music.wav") + ": " + std::strerror(wav.error());
    }
    return out.record("music.wav");
}

std::string readme(const IssueFolder& issue, double seconds) {
    const IssuePack& pack = issue.pack;
    std::ostringstream text;
    // The underline below is as long as the name in bytes. That matches its width on screen as
    // long as the name is ASCII, which checkValue asks for.
    const std::string name = readmeText(pack.name);
    text << name << "\n"
         << std::string(name.size(), '=') << "\n\n"
         << readmeText(pack.credits) << "\n\n"
         << "Made with arblex-kit. What is here:\n\n"
         << "  arblex         the issue for a terminal or a window: ./arblex (it picks a\n"
         << "                 window when there is a display, else the terminal);\n"
         << "                 ./arblex --terminal or ./arblex --window to choose. It runs\n"
         << "                 alone: copy it anywhere.\n"
         << "  web/           the issue as a web page: open web/index.html, from disk or\n"
         << "                 from any web server; copy the whole folder.\n"
         << "  pictures/      every article (00.png .. 12.png) and the two screens\n"
         << "                 (menu.png, exit.png) as the VGA shows them.\n";
    // `seconds` has a meaning only in the other branch; for a silent issue it is still the 0 that
    // writeIssue set.
    if (pack.module.empty()) {
        text << "\nThis issue has no music: it is silent.\n";
    } else {
        char length[32];
        std::snprintf(length, sizeof length, "%.1f", seconds);
        text << "  music.wav      the issue's module as the music engine plays it (" << length
             << " s,\n                 8-bit mono at 15909 Hz).\n";
    }
    text << "\nKeys: at the start, y or Y plays the music, any other key reads in silence.\n"
         << "In the menu, Up and Down pick an article, Enter opens it, Esc ends the issue.\n"
         << "In an article, Up and Down scroll one row, PgUp and PgDn ten, Esc goes back.\n\n";
    if (pack.ice) {
        text << "The art uses iCE colours: what DOS shows as blinking is a bright background\n"
             << "here, in every terminal, the window, the page and the pictures.\n\n";
    }
    text << "Articles:\n\n";
    for (int i = 0; i < articleCount; ++i) {
        // Holds the longest line with room to spare: 2 + 2 + 2 + 31 + 2 + 3 + 6 = 48 characters
        // for a title of 31 and a row count of up to three digits.
        char line[80];
        std::snprintf(line, sizeof line, "  %2d  %-31s  %3d rows\n", i,
                      withoutControlBytes(title(pack, i)).c_str(),
                      pack.sizes[static_cast<size_t>(i)] / rowBytes);
        text << line;
        const auto k = static_cast<size_t>(i);
        // The list of credits can be shorter than the list of articles, so the index is checked
        // before it is used.
        if (k < issue.sauceCredits.size() && !issue.sauceCredits[k].empty()) {
            text << "      " << readmeText(issue.sauceCredits[k]) << "\n";
        }
    }
    text << "\nThe pictures use the Px437 IBM VGA 9x16 font by VileR (CC BY-SA 4.0) where the\n"
            "build had it.\n";
    return text.str();
}

}  // namespace

// Builds the program's bytes in `image`: the generic program without any pack it already carries,
// marked as a carrier, with the new pack behind it. On false, `error` says why and `image` is not
// to be used.
bool carrierImage(const fs::path& program, const std::vector<uint8_t>& pack,
                  std::vector<uint8_t>& image, std::string& error) {
    auto bytes = readText(program, programLimit, error);
    if (!bytes) {
        error += " (name the generic program with --program)";
        return false;
    }
    std::vector<uint8_t> carried;
    const AppendedPack found = readAppendedPack(program.c_str(), carried, error);
    if (found == AppendedPack::refused) {
        error = shownArgument(program.string()) + ": " + error;
        return false;
    }
    // A program that already carries a pack gets it replaced, not a second one behind it. If the
    // file has 5,000,000 bytes and the pack found takes 200,000 of them, the first 4,800,000 are
    // kept.
    bytes->resize(bytes->size() - (found == AppendedPack::found ? carried.size() : 0));
    image.assign(bytes->begin(), bytes->end());
    // Done before the pack is added, so the marking sees the program alone and the pack ends up as
    // the last bytes of the file.
    if (!markCarrier(image, error)) {
        error = shownArgument(program.string()) + ": " + error;
        return false;
    }
    image.insert(image.end(), pack.begin(), pack.end());
    return true;
}

// Edits the page by plain text search, and a tag that is not found leaves that part as it was. The
// script, meta and credit insertions first look for their own text, so a page that has them
// already does not get them twice.
std::string issueIndexHtml(std::string html, const IssuePack& pack) {
    const size_t open = html.find("<title>"), close = html.find("</title>");
    if (open != std::string::npos && close != std::string::npos && close > open) {
        // The 7 is the length of "<title>". In "<title>Old</title>" the closing tag is at 10, so
        // 10 - 0 - 7 = 3 characters are replaced from position 7.
        html.replace(open + 7, close - open - 7, escapeHtml(pack.name));
    }
    const size_t script = html.find("<script");
    if (script != std::string::npos &&
        html.find("<script src=\"issue-pack.js\">") == std::string::npos)
        html.insert(script, "<script src=\"issue-pack.js\"></script>\n");
    // Says the page carries a pack, so that without it the page refuses
    // instead of showing the built-in issue.
    if (const size_t head = html.find("</head>");
        head != std::string::npos && html.find("name=\"arblex-issue-pack\"") == std::string::npos) {
        html.insert(head, "<meta name=\"arblex-issue-pack\" content=\"issue-pack.js\">\n");
    }
    const std::string credit = "<p id=\"credit\">";
    const std::string credits = escapeHtml(pack.credits) + ".\n  ";
    // An issue without credits leaves the paragraph untouched; otherwise its credits go in front
    // of the text already there.
    if (size_t at = html.find(credit);
        at != std::string::npos && !pack.credits.empty() &&
        html.compare(at + credit.size(), credits.size(), credits) != 0) {
        html.insert(at + credit.size(), credits);
    }
    return html;
}

std::string writeIssue(const IssueFolder& issue, const GenericParts& parts, OutputFolder& out) {
    const std::vector<uint8_t> pack = encodePack(issue.pack);
    double seconds = 0;
    std::string error = writeProgram(parts.program, pack, out);
    if (error.empty()) error = writePage(parts.page, issue.pack, pack, issue.artDescriptions, out);
    if (error.empty()) error = writePictures(issue.pack, out);
    // A silent issue gets no music.wav, and `seconds` stays 0.
    if (error.empty() && !issue.pack.module.empty()) error = writeMusic(issue.pack, out, seconds);
    // Has to come after writeMusic, which supplies the length that the text quotes.
    if (error.empty()) error = out.write("README.txt", readme(issue, seconds));
    return error;
}

}  // namespace arblex::kit
