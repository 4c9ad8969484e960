// The asynchronous host-state writer: checksum and header, the commit by
// rename, a failure that keeps the previous file, the pending slot.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "state/host_state_writer.h"
#include "state/local_states.h"
#include "state_files.h"

namespace fs = std::filesystem;
using namespace state_test;

namespace {

// Builds a writer ready for host_state_writer_start: the payload already sits in the temporary
// file, while the header is still only in memory. The test neither closes the file nor deletes the
// writer after handing it over.
HostStateWriter *filled(const std::string &tmp, const std::string &dest,
                        const std::vector<uint8_t> &payload) {
    auto *w = new HostStateWriter;
    w->temporary_path = tmp;
    w->destination_path = dest;
    w->file = std::fopen(tmp.c_str(), "w+b");
    // Leaves the first 112 bytes free for the header, so the payload starts at offset 112.
    std::fseek(w->file, 112, SEEK_SET);
    std::fwrite(payload.data(), 1, payload.size(), w->file);
    const uint32_t n = static_cast<uint32_t>(payload.size());
    // Header bytes 80 to 83 hold the payload length. The checksum in bytes 84 to 87 is not set
    // here, so the value checked later has to come from the writer.
    std::memcpy(w->header + 80, &n, 4);
    return w;
}

TEST(HostStateWriter, CommitsWithItsChecksumOrKeepsThePreviousFile) {
    TempDir dir;
    local_states_set_dir(dir.path.c_str());
    EXPECT_EQ(host_state_collect(0), 1) << "no writer";
    EXPECT_EQ(host_state_collect(1), 1);
    const std::vector<uint8_t> payload(200000, 0x3C);
    char slot[640];
    slot_path(2, false, slot, sizeof slot);
    s_pending_slot = 2;
    s_pending_path = slot;
    ASSERT_EQ(host_state_writer_start(filled(dir.path + "/s.tmp", slot, payload)), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_state_shutdown(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[SAVE] saved " + std::string(slot)),
              std::string::npos);
    const std::vector<uint8_t> file = read_file(slot);
    // 112 header bytes and 200,000 of payload make 200,112.
    ASSERT_EQ(file.size(), 112 + payload.size());
    uint32_t crc;
    std::memcpy(&crc, &file[84], 4);
    // The checksum covers the payload alone, not the header.
    EXPECT_EQ(crc, base_crc32(0, payload.data(), payload.size()));
    EXPECT_EQ(s_pending_slot, 0);
    EXPECT_TRUE(fs::exists(std::string(slot) + ".thumb"));
    EXPECT_FALSE(fs::exists(dir.path + "/s.tmp"));

    // A rename that fails: no temporary stays, the previous file is kept.
    const std::string missing = dir.path + "/no/such/folder/s.bin";
    // The temporary's folder exists but the destination's does not, so the writing can succeed and
    // the commit is what fails.
    ASSERT_EQ(host_state_writer_start(filled(dir.path + "/f.tmp", missing, payload)), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_state_collect(1), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("failed (previous state retained)"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path + "/f.tmp"));
    EXPECT_EQ(read_file(slot), file);
}

}  // namespace
