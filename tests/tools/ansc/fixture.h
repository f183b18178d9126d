// Builds small .ans sources with a SAUCE record for the compiler tests, and names cases.
#pragma once
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "art/sauce.h"

namespace arblex::ansc {

using art::encodeSauce;
using art::SauceRecord;

inline std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline SauceRecord fixtureSauce(int rows) {
    SauceRecord sauce;
    sauce.title = "fixture";
    sauce.date = "19931201";
    sauce.dataType = 1;
    sauce.fileType = 1;
    sauce.tInfo1 = 80;
    sauce.tInfo2 = static_cast<uint16_t>(rows);
    return sauce;
}

inline std::vector<uint8_t> withSauce(const std::string& picture, const SauceRecord& sauce) {
    std::vector<uint8_t> bytes(picture.begin(), picture.end());
    bytes.push_back(26);
    auto record = encodeSauce(sauce);
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// Names a parameterised case after its `name` field.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace arblex::ansc
