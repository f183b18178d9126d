/*
 * Feeds terminal input bytes to KeyDecoder and checks the DOS key codes that come out. A plain key
 * gives one code, an extended key gives 0 and then its scan code. The decoder keeps an unfinished
 * sequence between feeds and reports it through pending; flush settles it when no more bytes come.
 * The table covers input that is complete in one feed, and the tests after it cover split reads,
 * the timeout and extra sequences given to the constructor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace arblex {
namespace {

// Returns the codes of this feed alone, while the decoder carries its state to the next call. The
// size is passed on, so a NUL in the input counts as a byte.
std::vector<uint8_t> decode(KeyDecoder& decoder, const std::string& bytes) {
    std::vector<uint8_t> codes;
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), codes);
    return codes;
}

struct KeyCase {
    const char* name;
    // A std::string and not a C string, because the Ctrl-@ case is a single NUL byte.
    std::string bytes;
    std::vector<uint8_t> codes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const KeyCase& entry, std::ostream* os) {
    *os << entry.name;
}

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, DecodesToDosCodes) {
    KeyDecoder decoder;
    EXPECT_EQ(decode(decoder, GetParam().bytes), GetParam().codes);
    // Input that is complete, or already known to be malformed, must leave nothing waiting; for
    // the cases that expect no codes this is the main check.
    EXPECT_FALSE(decoder.pending());
}

// Alt cases such as altA list their bytes one by one because a hex escape takes in every hex digit
// after it: "\x1ba" would not be Esc and a. The trailing x or z in many cases shows where
// swallowing stops. An X10 mouse report is three raw bytes after "\x1b[M", so 0xF0 there starts no
// UTF-8 character. In "\x1b]x" the ] is dropped as an Alt key and x still arrives, so it opens no
// longer sequence.
const KeyCase keyCases[] = {
    {"letters", "yY", {'y', 'Y'}},
    {"enter", "\r", {13}},
    {"backspace", "\x7f", {8}},
    {"ctrlAtIsAnExtendedKey", std::string(1, '\0'), {0, 3}},
    {"xtermUp", "\x1b[A", {0, 72}},
    {"xtermDown", "\x1b[B", {0, 80}},
    {"applicationLeft", "\x1bOD", {0, 75}},
    {"applicationRight", "\x1bOC", {0, 77}},
    {"vt220PageUp", "\x1b[5~", {0, 73}},
    {"vt220PageDown", "\x1b[6~", {0, 81}},
    {"vt220Home", "\x1b[1~", {0, 71}},
    {"rxvtHome", "\x1b[7~", {0, 71}},
    {"rxvtEnd", "\x1b[8~", {0, 79}},
    {"xtermHome", "\x1b[H", {0, 71}},
    {"xtermEnd", "\x1bOF", {0, 79}},
    {"insert", "\x1b[2~", {0, 82}},
    {"delete", "\x1b[3~", {0, 83}},
    {"f1Xterm", "\x1bOP", {0, 59}},
    {"f4Xterm", "\x1bOS", {0, 62}},
    {"f1Vt220", "\x1b[11~", {0, 59}},
    {"f5", "\x1b[15~", {0, 63}},
    {"f6", "\x1b[17~", {0, 64}},
    {"f10", "\x1b[21~", {0, 68}},
    {"f1LinuxConsole", "\x1b[[A", {0, 59}},
    {"modifiedUp", "\x1b[1;5A", {0, 72}},
    {"unknownSequenceSwallowed", "\x1b[200~x", {'x'}},
    {"sgrMouseReportSwallowed", "\x1b[<0;48;3Mx", {'x'}},
    {"urxvtMouseReportSwallowed", "\x1b[32;48;3Mx", {'x'}},
    {"x10MouseReportSwallowed", "\x1b[M PPx", {'x'}},  // column 48 is 'P', as Down is
    {"x10MouseReportPastColumn95", "\x1b[M#\xf0\x25x", {'x'}},
    {"twoKeysInOneRead", "\x1b[B\x1b[B\r", {0, 80, 0, 80, 13}},
    {"altX", "\x1bx", {0, 45}},
    {"altShiftX", "\x1bX", {0, 45}},
    {"altQ", "\x1bq", {0, 16}},
    {"altA", {'\x1b', 'a'}, {0, 30}},
    {"altM", "\x1bm", {0, 50}},
    {"alt1", {'\x1b', '1'}, {0, 120}},
    {"alt0", {'\x1b', '0'}, {0, 129}},
    {"altEquals", "\x1b=", {0, 131}},
    {"altShift1", "\x1b!", {0, 120}},
    {"altSpaceIsASpace", "\x1b ", {' '}},
    {"altPunctuationDropped", "\x1b;\x1b]x", {'x'}},
    {"cp437FromUtf8", "\xe2\x96\x88\xc3\xa9", {219, 130}},
    {"unmappableUtf8Dropped", "\xe2\x82\xacz", {'z'}},
    {"lowestTwoByteForm", "\xc2\xa0", {255}},
    {"fourByteFormTakenWhole", "\xf0\x9f\x98\x80z", {'z'}},
    // Malformed UTF-8 is no key, and what follows it is typed at once.
    {"overlongTwoByteLetter", "\xc1\x81z", {'z'}},
    {"overlongThreeByteLetter", "\xe0\x81\x81z", {'z'}},
    {"overlongFourByteLetter", "\xf0\x80\x81\x81z", {'z'}},
    {"overlongThreeByteEAcute", "\xe0\x83\xa9z", {'z'}},
    {"overlongStartDoesNotWait", "\xe0\x80", {}},
    {"surrogate", "\xed\xa0\x80z", {'z'}},
    {"pastTheLastCodePoint", "\xf4\x90\x80\x80z", {'z'}},
    {"leadF5", "\xf5\x80\x80\x80z", {'z'}},
    {"leadF8", "\xf8\x80\x81\x81z", {'z'}},
    {"leadFFDoesNotWait", "\xff\x81z", {'z'}},
    {"leadC0DoesNotWait", "\xc0", {}},
    {"strayContinuationByte", "\x96z", {'z'}},
    {"leadBeforeALetter", "\xe2z", {'z'}},
};

// The names become test names, so they have to be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(keyCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST(KeyDecoder, LoneEscapeWaitsThenIsEscape) {
    KeyDecoder decoder;
    // Esc alone may be the start of a longer sequence, so it gives no code until flush decides.
    EXPECT_TRUE(decode(decoder, "\x1b").empty());
    EXPECT_TRUE(decoder.pending());
    std::vector<uint8_t> codes;
    decoder.flush(codes);
    EXPECT_EQ(codes, std::vector<uint8_t>{27});
    EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
    KeyDecoder decoder;
    EXPECT_TRUE(decode(decoder, "\x1b[").empty());
    EXPECT_TRUE(decode(decoder, "6").empty());
    EXPECT_EQ(decode(decoder, "~"), (std::vector<uint8_t>{0, 81}));
    // UTF-8 characters wait across reads as well: E2 96 91 is U+2591, the light shade, which is
    // 176 in code page 437.
    EXPECT_TRUE(decode(decoder, "\xe2\x96").empty());
    EXPECT_EQ(decode(decoder, "\x91"), std::vector<uint8_t>{176});
}

TEST(KeyDecoder, MouseReportSplitAcrossReads) {
    KeyDecoder decoder;
    EXPECT_TRUE(decode(decoder, "\x1b[M").empty());
    // Two of the report's three bytes have come; the next P completes it, and only q is typed.
    EXPECT_TRUE(decode(decoder, " P").empty());
    EXPECT_EQ(decode(decoder, "Pq"), std::vector<uint8_t>{'q'});
}

TEST(KeyDecoder, EscapeBeforeAControlByteOrAnotherEscapeIsEsc) {
    KeyDecoder decoder;
    // The first Esc is a key by itself, and the second still starts the Up sequence.
    EXPECT_EQ(decode(decoder, "\x1b\x1b[A"), (std::vector<uint8_t>{27, 0, 72}));
    EXPECT_EQ(decode(decoder, "\x1b\r"), (std::vector<uint8_t>{27, 13}));
}

// Alt-[ and Alt-O look like the start of a sequence until the wait is over;
// then they are Alt combinations (dropped, and 0 24), never an Esc.
TEST(KeyDecoder, AnUnfinishedSequenceAtTheTimeoutIsAltNotEsc) {
    KeyDecoder decoder;
    std::vector<uint8_t> codes;
    EXPECT_TRUE(decode(decoder, "\x1b[").empty());
    decoder.flush(codes);
    EXPECT_TRUE(codes.empty());
    // The vector is still empty from the first flush, so the codes checked below come from Alt-O
    // alone.
    EXPECT_TRUE(decode(decoder, "\x1bO").empty());
    decoder.flush(codes);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0, 24}));
    EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, TerminfoSequencesAreAccepted) {
    // Each entry maps a sequence to a scan code, and the decoder puts the 0 in front. Z would
    // normally end a sequence that starts with "\x1b[", so 83 comes out only if the longer entry
    // is matched past it.
    KeyDecoder decoder({{"\x1b[Z9", 83},
                        {"\x1b"
                         "Ow",
                         73}});
    EXPECT_EQ(decode(decoder, "\x1b[Z9"), (std::vector<uint8_t>{0, 83}));
    EXPECT_EQ(decode(decoder, "\x1bOw"), (std::vector<uint8_t>{0, 73}));
}

}  // namespace
}  // namespace arblex
