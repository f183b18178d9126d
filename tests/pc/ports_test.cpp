/*
 * Checks where a port access ends up: at the device attached to a range, at an override that takes
 * all ports, at a fixed reading, or on the open bus, where a read gives 0xFF. Fake devices with
 * different ids show which of them answered. The routing table is global and outlives each test,
 * so the tests detach their local devices and give back the override before those objects go out
 * of scope.
 */
#include "pc/ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/pc_state.h"

namespace arblex {
namespace {

// Reads return the id whatever the port, so the value tells which device was reached; writes are
// kept with their port, in order.
class EchoDevice final : public PortDevice {
  public:
    explicit EchoDevice(uint8_t id) : id_(id) {}
    uint8_t in(uint16_t) override { return id_; }
    void out(uint16_t port, uint8_t value) override { writes.push_back({port, value}); }
    std::vector<std::pair<uint16_t, uint8_t>> writes;

  private:
    uint8_t id_;
};

TEST(PortSpace, EveryPortOfARangeReachesItsDeviceAndNoOther) {
    EchoDevice device(7);
    // Both ends of the range belong to it, so the cases below try 0x300 and 0x303 and their
    // outside neighbours 0x2FF and 0x304.
    attachPortDevice(0x300, 0x303, &device);
    struct Case {
        uint16_t port;
        uint8_t reads;
    };
    for (Case c : {Case{0x2FF, 0xFF}, Case{0x300, 7}, Case{0x303, 7}, Case{0x304, 0xFF},
                   Case{0xFFFF, 0xFF}, Case{0x0000, 0xFF}}) {
        EXPECT_EQ(inPort(c.port), c.reads) << std::hex << c.port;
    }
    outPort(0x302, 0x42);
    outPort(0x304, 0x43);  // open bus: the write goes nowhere
    EXPECT_EQ(device.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x302, 0x42}}));
    attachPortDevice(0x300, 0x303, nullptr);
    EXPECT_EQ(inPort(0x301), 0xFF);
}

TEST(PortSpace, AnOverrideTakesEveryPortUntilGivenBack) {
    EchoDevice attached(1);
    EchoDevice recorder(2);
    attachPortDevice(0x310, 0x310, &attached);
    EXPECT_EQ(overridePorts(&recorder), nullptr);
    EXPECT_EQ(inPort(0x310), 2);
    EXPECT_EQ(inPort(0x1234), 2);
    // The call returns the override it replaces, here the recorder; the attachment underneath was
    // kept, so device 1 answers again.
    EXPECT_EQ(overridePorts(nullptr), &recorder);
    EXPECT_EQ(inPort(0x310), 1);
    attachPortDevice(0x310, 0x310, nullptr);
}

TEST(PortSpace, AFixedReadingAnswersWithoutTheDeviceUntilThePortIsAttachedAgain) {
    EchoDevice device(3);
    EchoDevice recorder(4);
    fixPortReading(0x320, 0x7F);  // nothing attached: stays an open bus
    EXPECT_EQ(inPort(0x320), 0xFF);
    attachPortDevice(0x320, 0x321, &device);
    fixPortReading(0x320, 0x7F);
    EXPECT_EQ(inPort(0x320), 0x7F);
    EXPECT_EQ(inPort(0x321), 3) << "only the fixed port";
    outPort(0x320, 0x10);
    EXPECT_EQ(device.writes.size(), 1u) << "writes still reach the device";
    overridePorts(&recorder);
    EXPECT_EQ(inPort(0x320), 4) << "an override takes the fixed port too";
    overridePorts(nullptr);
    // Attaching the same device again is enough to drop the fixed 0x7F.
    attachPortDevice(0x320, 0x321, &device);
    EXPECT_EQ(inPort(0x320), 3);
    attachPortDevice(0x320, 0x321, nullptr);
    EXPECT_EQ(inPort(0x320), 0xFF);
}

// The table starts as zero bytes (so it costs no initialised data), and an
// empty entry is still an open bus, also for a port that had a fixed reading.
TEST(PortSpace, ThePowerOnTableIsZeroBytesAndEveryUnusedPortReadsAllOnes) {
    // Tests before this one may have changed the shared table, so it is put back to its power-on
    // state first.
    resetPc();
    const auto& entries = machine::pc.ports.entries;
    const auto* bytes = reinterpret_cast<const unsigned char*>(entries.data());
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof entries, [](unsigned char b) { return b == 0; }));
    for (uint16_t port : {0x0000, 0x0061, 0x0220, 0x03DA, 0x0378, 0xFFFF}) {
        EXPECT_EQ(inPort(port), 0xFF) << std::hex << port;
    }
    EchoDevice device(5);
    attachPortDevice(0x330, 0x330, &device);
    // A fixed reading of 0x00 must stay distinct from an empty, all-zero entry, which reads 0xFF.
    fixPortReading(0x330, 0x00);
    EXPECT_EQ(inPort(0x330), 0x00);
    attachPortDevice(0x330, 0x330, nullptr);
    EXPECT_EQ(inPort(0x330), 0xFF);
}

}  // namespace
}  // namespace arblex
