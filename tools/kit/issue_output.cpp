#include "issue_output.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "content/text_screen.h"
#include "picture/console_font.h"
#include "picture/text_picture.h"
#include "program/packed_issue.h"
#include "reader/palette.h"
#include "song_pass.h"
#include "wav_file.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t sampleRate = 15909;
// A song that loops for ever is written for its first ten minutes.
constexpr uint64_t wavSampleLimit = uint64_t{sampleRate} * 600;
const char* const pageNotices = "LICENSES.txt";  // beside an installed page

bool writeBytes(const fs::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}

bool writeText(const fs::path& path, const std::string& text) {
    return writeBytes(path, text.data(), text.size());
}

std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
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
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The scripts index.html loads from beside itself, in its order.
std::vector<std::string> pageScripts(const std::string& html) {
    std::vector<std::string> scripts;
    const std::string mark = "<script src=\"";
    for (size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at)) {
        at += mark.size();
        const std::string name = html.substr(at, html.find('"', at) - at);
        if (name.find_first_of(":/") == std::string::npos) scripts.push_back(name);
    }
    return scripts;
}

// The generic program's image, without any pack a copy of it may carry.
std::string writeProgram(const fs::path& program, const std::vector<uint8_t>& pack,
                         const fs::path& out) {
    auto bytes = readText(program);
    if (!bytes) return "cannot read the program " + program.string();
    std::vector<uint8_t> carried;
    std::string error;
    const AppendedPack found = readAppendedPack(program.c_str(), carried, error);
    if (found == AppendedPack::refused) return program.string() + ": " + error;
    bytes->resize(bytes->size() - (found == AppendedPack::found ? carried.size() : 0));
    bytes->append(reinterpret_cast<const char*>(pack.data()), pack.size());
    const fs::path target = out / "arblex";
    if (!writeText(target, *bytes) || ::chmod(target.c_str(), 0755) != 0) {
        return "cannot write " + target.string();
    }
    return {};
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
                      const std::vector<std::string>& artDescriptions, const fs::path& out) {
    const fs::path web = out / "web";
    auto index = readText(page / "index.html");
    if (!index) return "cannot read the generic page " + (page / "index.html").string();
    if (!writeText(web / "index.html", issueIndexHtml(*index, pack))) {
        return "cannot write " + (web / "index.html").string();
    }
    for (const std::string& file : pageScripts(*index)) {
        auto text = readText(page / file);
        if (!text) return "cannot read the generic page's " + (page / file).string();
        if (!writeText(web / file, *text)) return "cannot write " + (web / file).string();
    }
    if (auto notices = readText(page / pageNotices)) {
        if (!writeText(web / pageNotices, *notices)) return "cannot write the page's notices";
    }
    std::string script = "// The issue \"" + pack.name + "\", packed by arblex-kit (pack version " +
                         std::to_string(packVersion) + ").\nglobalThis.arblexIssuePack = \"" +
                         base64(packBytes) + "\";\n";
    if (!artDescriptions.empty()) {
        script += "// What each screen's art shows, from alt.txt.\nglobalThis.arblexIssueAlt = [";
        for (size_t i = 0; i < artDescriptions.size(); ++i)
            script += (i == 0 ? "" : ", ") + javaScriptString(artDescriptions[i]);
        script += "];\n";
    }
    if (!writeText(web / "issue-pack.js", script)) return "cannot write the page's issue-pack.js";
    return {};
}

std::string writePictures(const IssuePack& pack, const fs::path& out) {
    std::string error;
    std::optional<VgaFont> font = loadVgaFont(error);
    if (!font) return error;
    const uint8_t* cells = pack.cells.data();
    auto draw = [&](const std::string& name, int rows) {
        const bool ok = writeTextPicture((out / "pictures" / (name + ".png")).string(), *font,
                                         cells, rows, targetPalette.bytes, 1, error);
        cells += rows * rowBytes;
        return ok;
    };
    for (int i = 0; i < articleCount; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", i);
        if (!draw(name, pack.sizes[static_cast<size_t>(i)] / rowBytes)) return error;
    }
    if (!draw("menu", screenRows) || !draw("exit", screenRows)) return error;
    return {};
}

std::string writeMusic(const fs::path& module, const fs::path& out, double& seconds) {
    OfflineEngine engine;
    uint16_t errorCode = 0;
    if (!engine.start(module.c_str(), errorCode)) return "the engine refuses " + module.string();
    std::vector<uint8_t> samples;
    renderPass(engine, wavSampleLimit, samples);
    seconds = static_cast<double>(samples.size()) / sampleRate;
    if (!writeWavFile((out / "music.wav").string(), samples, sampleRate)) {
        return "cannot write " + (out / "music.wav").string();
    }
    return {};
}

std::string readme(const IssueFolder& issue, double seconds) {
    const IssuePack& pack = issue.pack;
    std::ostringstream text;
    text << pack.name << "\n"
         << std::string(pack.name.size(), '=') << "\n\n"
         << pack.credits << "\n\n"
         << "Made with arblex-kit. What is here:\n\n"
         << "  arblex         the issue for a terminal or a window: ./arblex (it picks a\n"
         << "                 window when there is a display, else the terminal);\n"
         << "                 ./arblex --terminal or ./arblex --window to choose. It runs\n"
         << "                 alone: copy it anywhere.\n"
         << "  web/           the issue as a web page: open web/index.html, from disk or\n"
         << "                 from any web server; copy the whole folder.\n"
         << "  pictures/      every article (00.png .. 12.png) and the two screens\n"
         << "                 (menu.png, exit.png) as the VGA shows them.\n";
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
         << "In an article, Up and Down scroll one row, PgUp and PgDn ten, Esc goes back.\n\n"
         << "Articles:\n\n";
    for (int i = 0; i < articleCount; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "  %2d  %-31s  %3d rows\n", i, title(pack, i).c_str(),
                      pack.sizes[static_cast<size_t>(i)] / rowBytes);
        text << line;
        const auto k = static_cast<size_t>(i);
        if (k < issue.sauceCredits.size() && !issue.sauceCredits[k].empty()) {
            text << "      " << issue.sauceCredits[k] << "\n";
        }
    }
    text << "\nThe pictures use the Px437 IBM VGA 9x16 font by VileR (CC BY-SA 4.0) where the\n"
            "build had it.\n";
    return text.str();
}

}  // namespace

std::string issueIndexHtml(std::string html, const IssuePack& pack) {
    const size_t open = html.find("<title>"), close = html.find("</title>");
    if (open != std::string::npos && close != std::string::npos && close > open) {
        html.replace(open + 7, close - open - 7, escapeHtml(pack.name));
    }
    const size_t script = html.find("<script");
    if (script != std::string::npos)
        html.insert(script, "<script src=\"issue-pack.js\"></script>\n");
    const std::string credit = "<p id=\"credit\">";
    if (size_t at = html.find(credit); at != std::string::npos && !pack.credits.empty()) {
        html.insert(at + credit.size(), escapeHtml(pack.credits) + ".\n  ");
    }
    return html;
}

std::string writeIssue(const IssueFolder& issue, const fs::path& folder, const GenericParts& parts,
                       const fs::path& out) {
    std::error_code failed;
    for (const char* sub : {"web", "pictures"}) {
        fs::create_directories(out / sub, failed);
        if (failed) return "cannot make " + (out / sub).string() + ": " + failed.message();
    }
    const std::vector<uint8_t> pack = encodePack(issue.pack);
    double seconds = 0;
    std::string error = writeProgram(parts.program, pack, out);
    if (error.empty()) error = writePage(parts.page, issue.pack, pack, issue.artDescriptions, out);
    if (error.empty()) error = writePictures(issue.pack, out);
    if (error.empty() && issue.pack.module.empty()) fs::remove(out / "music.wav", failed);
    if (error.empty() && !issue.pack.module.empty()) {
        error = writeMusic(folder / moduleFile, out, seconds);
    }
    if (error.empty() && !writeText(out / "README.txt", readme(issue, seconds))) {
        error = "cannot write " + (out / "README.txt").string();
    }
    return error;
}

}  // namespace arblex::kit
