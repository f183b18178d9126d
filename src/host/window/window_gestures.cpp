/*
 * Translates mouse gestures into key bytes and composes the title for the screen that is up. The
 * scene decides first: where a gesture means nothing the key list comes back empty, so a caller
 * can send the result unchecked. Titles are built in UTF-8, and the ASCII form is derived from
 * that finished string, so the signs used there need a counterpart here.
 */
#include "host/window/window_gestures.h"

#include "host/common/scan_codes.h"
#include "program/hands.h"

namespace arblex {
namespace {

constexpr uint8_t escapeKey = 27;

bool reading(Scene scene) {
    return scene == Scene::menu || scene == Scene::viewer;
}

}  // namespace

std::string windowTitle(Scene scene, const TitleState& state) {
    // A maker's name reaches the window manager: no control bytes in it.
    std::string name;
    // Compared as unsigned, so the bytes of UTF-8 letters, 0x80 and up, stay in the name.
    for (char c : state.issueName)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
    if (name.empty()) name = "ARBLEX 11/93";
    std::string title = name + " \u2014 " + sceneHint(scene, HandsHost::window);
    if (state.muted) title += " \u00b7 muted";
    return title;
}

std::string asciiWindowTitle(const std::string& utf8) {
    std::string ascii;
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            ascii += static_cast<char>(byte);
            ++i;
            continue;
        }
        // The lead byte gives the length; a stray continuation byte counts as one and becomes '?'.
        // For a sequence cut off at the end, substr takes what is left and the loop stops.
        size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        const std::string sequence = utf8.substr(i, length);
        i += length;
        if (sequence == "\u2014") {
            ascii += '-';
        } else if (sequence == "\u00b7") {
            ascii += '|';
        } else if (sequence == "\u2191") {
            ascii += "Up";
        } else if (sequence == "\u2193") {
            // An up arrow directly followed by a down arrow reads "Up/Dn".
            ascii += ascii.ends_with("Up") ? "/Dn" : "Dn";
        } else {
            ascii += '?';
        }
    }
    return ascii;
}

std::vector<uint8_t> wheelKeys(Scene scene, int notches) {
    std::vector<uint8_t> keys;
    const int lines = wheelLines(scene);
    if (lines == 0 || notches == 0) return keys;
    // Two notches at 3 lines each make 6 keys, which is 12 bytes.
    const int count = (notches < 0 ? -notches : notches) * lines;
    for (int i = 0; i < count; ++i) {
        // An arrow key is two bytes, 0 and then its scan code; they must stay together.
        keys.push_back(0);
        keys.push_back(notches > 0 ? scanCode::up : scanCode::down);
    }
    return keys;
}

std::vector<uint8_t> clickKeys(Scene scene, const uint8_t* textMemory, int row, int column) {
    if (scene != Scene::menu) return {};
    return titleClickKeys(textMemory, row, column);
}

std::vector<uint8_t> backKeys(Scene scene) {
    if (!reading(scene)) return {};
    return {escapeKey};
}

}  // namespace arblex
