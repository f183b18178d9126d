// The host's own keys: M is the host's once the question is answered, and
// never a scan code that happens to share its value (Right is 0, 77 = 'M').
#include "host/common/host_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace arblex {
namespace {

bool answeredNow = false;
int toggles = 0;

class HostKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        answeredNow = false;
        toggles = 0;
        installHostKeys({[] { return answeredNow; }, [] { ++toggles; }});
    }
    void TearDown() override { installHostKeys({}); }

    // The codes that reach the program.
    std::vector<uint8_t> pass(const std::vector<uint8_t>& typed) {
        std::vector<uint8_t> program;
        for (uint8_t code : typed)
            if (!filter_.take(code)) program.push_back(code);
        return program;
    }
    HostKeyFilter filter_;
};

TEST_F(HostKeysTest, MIsTheHostsOnlyOnceTheQuestionIsAnswered) {
    EXPECT_EQ(pass({'m', 'M'}), (std::vector<uint8_t>{'m', 'M'})) << "at the question, an answer";
    EXPECT_EQ(toggles, 0);
    answeredNow = true;
    EXPECT_EQ(pass({'m', 'x', 'M', 13}), (std::vector<uint8_t>{'x', 13}));
    EXPECT_EQ(toggles, 2);
}

TEST_F(HostKeysTest, AScanCodeIsNeverTakenForM) {
    answeredNow = true;
    const std::vector<uint8_t> right = {0, 77}, f1 = {0, 59};
    EXPECT_EQ(pass(right), right);
    EXPECT_EQ(pass(f1), f1);
    EXPECT_EQ(pass({0, 'm', 'm'}), (std::vector<uint8_t>{0, 'm'}));
    EXPECT_EQ(toggles, 1);
}

TEST_F(HostKeysTest, WithoutHooksNothingIsTaken) {
    installHostKeys({});
    EXPECT_EQ(pass({'m', 'M'}), (std::vector<uint8_t>{'m', 'M'}));
}

}  // namespace
}  // namespace arblex
