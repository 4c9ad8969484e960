// Inflate throughput of the mod archive decoder against zlib's raw inflate
// on the same streams, and the time to install a 50 MiB package (read,
// list, unpack with checksums and syncs, publish) into a fresh catalog.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "mods/inflate.h"
#include "mods/rmod.h"
#include "tests/mods/mod_fixture.h"

namespace {

namespace fs = std::filesystem;

// Game data of mixed character: repeated tiles, text and noise.
std::string game_like(size_t size) {
    // The seed is fixed and the standard defines this generator's output, so the data is the same
    // on every run.
    std::mt19937 rng(11);
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        switch (rng() % 3) {
            case 0:
                // Bytes of 0 to 15 only, so the upper half of each byte is zero and the data still
                // compresses.
                for (int i = 0; i < 512; ++i) s.push_back(char(rng() % 16));
                break;
            case 1: s += "PLAYER SCORE TIME HALF GOAL "; break;
            default:
                // Repeats 1024 bytes from 4096 back, near enough for deflate's 32 KiB window to
                // find. At 5000 bytes it copies 904 to 1927 and the size becomes 6024. With 4096
                // bytes or fewer nothing is added and the loop draws again.
                if (s.size() > 4096) s.append(s, s.size() - 4096, 1024);
        }
    }
    // The last piece can run past the requested size; this cuts it off.
    s.resize(size);
    return s;
}

struct Stream {
    std::string data;
    std::vector<uint8_t> deflated;
};

const Stream &stream() {
    // Built on the first call and then shared, so both decoders work on identical input and
    // neither times the compression.
    static const Stream s = [] {
        Stream st;
        st.data = game_like(16u << 20);
        std::string d = modtest::deflate_raw(st.data, 6);
        st.deflated.assign(d.begin(), d.end());
        return st;
    }();
    return s;
}

void BM_InflateMods(benchmark::State &state) {
    const Stream &s = stream();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        bool ok =
            recomp::mods::inflate_deflate(s.deflated.data(), s.deflated.size(), s.data.size(), out);
        if (!ok) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts decoded bytes, not compressed ones, as the zlib benchmark does, so the two rates
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
}
BENCHMARK(BM_InflateMods)->Unit(benchmark::kMillisecond);

void BM_InflateZlib(benchmark::State &state) {
    const Stream &s = stream();
    std::vector<uint8_t> out(s.data.size());
    for (auto _ : state) {
        z_stream z{};
        // Negative window bits select raw deflate, without zlib's header and checksum, with a 32
        // KiB window.
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef *>(s.deflated.data());
        z.avail_in = uInt(s.deflated.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        // The output buffer has the full decoded size, so a single Z_FINISH call can reach the end
        // of the stream; any other result counts as a failure.
        if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
}
BENCHMARK(BM_InflateZlib)->Unit(benchmark::kMillisecond);

// 50 MiB of package files in 100 entries, deflated.
void BM_Install50MiB(benchmark::State &state) {
    modtest::ModFolder m;
    std::vector<modtest::ZipItem> items;
    const std::string chunk = game_like(512u << 10);
    for (int i = 0; i < 100; ++i) {
        std::string data = chunk;
        // Gives each entry its own first byte, 0 to 99, so no two files are identical.
        data[0] = char(i);
        items.push_back({"assets/part" + std::to_string(i) + ".bin", data});
    }
    const fs::path archive = m.archive(
        "big.rmod", modtest::manifest("big", "1.0.0", modtest::feature("main"), m.rom_hex), items);
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        // Each pass installs into an empty root. The archive is built once and reused, so it must
        // lie outside this folder.
        fs::remove_all(m.root, ec);
        rmod_context h = rmod_create();
        rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str());
        state.ResumeTiming();
        if (!rmod_install(h, archive.c_str())) state.SkipWithError(rmod_error(h));
        state.PauseTiming();
        rmod_destroy(h);
        state.ResumeTiming();
    }
    // 100 entries of 512 KiB make 50 MiB, counted unpacked.
    state.SetBytesProcessed(int64_t(state.iterations()) * (50 << 20));
}
BENCHMARK(BM_Install50MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
