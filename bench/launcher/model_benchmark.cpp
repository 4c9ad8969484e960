// Launcher model initialisation on a typical data folder: a remembered 2 MiB
// image found through rom.cfg, read, hashed three ways and judged, plus the
// settings normalisation and labels. Host time per initialisation.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "launcher/model/launcher_model.h"

namespace {

// Builds a throwaway data folder and times the model's initialisation inside it. The constructor
// fills a 2 MiB image from a fixed-seed generator, so its bytes and CRC are the same on every run,
// and writes the image's full path into rom.cfg. The benchmark enters the folder, passes that CRC
// as the expected one and initialises one model over and over. It must leave the folder before the
// destructor deletes it.
struct DataFolder {
    std::string path;
    uint32_t crc = 0;
    DataFolder() {
        char tmpl[] = "/tmp/tvxq_launcher_bench_XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "/tmp";
        std::vector<uint8_t> rom(0x200000);
        uint32_t x = 1;
        for (auto &b : rom) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
        crc = base_crc32(0, rom.data(), rom.size());
        std::string image = path + "/tvxq77.bin";
        if (FILE *f = std::fopen(image.c_str(), "wb")) {
            std::fwrite(rom.data(), 1, rom.size(), f);
            std::fclose(f);
        }
        if (FILE *f = std::fopen((path + "/rom.cfg").c_str(), "wb")) {
            std::fprintf(f, "%s\n", image.c_str());
            std::fclose(f);
        }
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_ModelInitTypicalFolder(benchmark::State &state) {
    DataFolder folder;
    char old[4096];
    // The working directory belongs to the whole process, so the old one is kept for the way out.
    if (!getcwd(old, sizeof old) || chdir(folder.path.c_str()) != 0) {
        state.SkipWithError("cannot enter the data folder");
        return;
    }
    RecompLauncherCConfig c{};
    c.title = "Tovrik VXQ 77";
    c.console_name = "SEGA GENESIS";
    c.player_count = 2;
    // Size and CRC both describe the generated image; with another CRC the verdict check after the
    // loop would not hold.
    c.expected_crc32 = folder.crc;
    c.has_expected_crc32 = 1;
    c.expected.size = 0x200000;
    c.port_types_supported = 1;
    c.pad_modes_supported = 1;
    c.rewind_supported = 1;
    LauncherSettings settings{};
    settings.RewindDepth = 100;
    settings.RewindInterval = 15;
    auto model = std::make_unique<LauncherModel>();
    for (auto _ : state) {
        launcher_model_init(model.get(), &settings, &c, "");
        benchmark::DoNotOptimize(model->verdict);
    }
    if (model->verdict != kVerdictAccepted) state.SkipWithError("image not accepted");
    // Counts the image once per pass, 2 MiB, however many times it is hashed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x200000);
    // Later benchmarks share this process and would otherwise run from a deleted folder.
    if (chdir(old) != 0) std::abort();
}
BENCHMARK(BM_ModelInitTypicalFolder)->Unit(benchmark::kMillisecond);

}  // namespace
