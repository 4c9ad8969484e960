// The runtime evidence files: any text under this build's stamp is adopted
// without harm, and the file the adoption writes back is adopted again with
// the same entries.
#include <filesystem>
#include <string>

#include "app/app_paths.h"
#include "app/runtime_evidence.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

const uint8_t k_rom[16] = {0x54, 0x56, 0x58, 0x51};

void start() {
    runtime_evidence_reset_for_test();
    runtime_evidence_init(k_rom, sizeof k_rom);
}

void stop() {
    runtime_evidence_flush();
    runtime_evidence_reset_for_test();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string build_id = [] {
        app_set_data_dir_for_test(fuzz::scratch().c_str());
        runtime_evidence_set_exe_fingerprint_for_test(0x7E57F00D);
        start();
        std::string id = runtime_evidence_build_id();
        stop();
        return id;
    }();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(fuzz::scratch(), ec))
        std::filesystem::remove_all(e.path(), ec);
    char path[512];
    runtime_evidence_path(kEvidenceDispatchMiss, path, sizeof path);
    // Under this build's stamp, so the entries are taken rather than set aside.
    std::string text = "# build_id: " + build_id + "\n";
    text.append(reinterpret_cast<const char *>(data), size);
    fuzz::write(path, text);
    start();
    int first = runtime_evidence_count(kEvidenceDispatchMiss);
    FUZZ_CHECK(first >= 0);
    stop();
    start();
    FUZZ_CHECK(runtime_evidence_count(kEvidenceDispatchMiss) == first);
    stop();
    return 0;
}
