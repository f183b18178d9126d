// Small art written in the forms editors save, for the readers' tests.
#pragma once
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "art/sauce.h"

namespace arblex::art {

inline std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// SUB and a SAUCE record of character data after `picture`.
inline std::string withSauce(const std::string& picture, uint16_t width, uint16_t rows,
                             uint8_t flags = 0, uint8_t dataType = sauceCharacterData,
                             uint8_t fileType = 1) {
    SauceRecord sauce;
    sauce.title = "fixture";
    sauce.author = "tester";
    sauce.group = "tests";
    sauce.date = "19931201";
    sauce.dataType = dataType;
    sauce.fileType = fileType;
    sauce.tInfo1 = width;
    sauce.tInfo2 = rows;
    sauce.tFlags = flags;
    auto record = encodeSauce(sauce);
    return picture + '\x1a' + std::string(record.begin(), record.end());
}

template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace arblex::art
