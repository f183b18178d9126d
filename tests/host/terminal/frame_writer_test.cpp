#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/terminal/frame_writer.h"

namespace arblex {
namespace {

std::string readExactly(int fd, size_t count) {
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, bytes.data() + done, count - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

TEST(FrameWriter, AFrameTheReaderHasNotTakenKeepsTheWriterBusy) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    FrameWriter writer;
    writer.start(fds[1]);
    std::string big(1 << 20, 'x');  // far more than the pipe holds
    writer.submit(big);
    EXPECT_TRUE(big.empty());  // the bytes were taken over
    EXPECT_TRUE(writer.busy());
    EXPECT_EQ(readExactly(fds[0], 1 << 20), std::string(1 << 20, 'x'));
    writer.drain();
    EXPECT_FALSE(writer.busy());
    std::string last = "end";
    writer.submit(last);
    writer.stop();  // writes what was submitted before it returns
    EXPECT_EQ(readExactly(fds[0], 3), "end");
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace arblex
