// The copy index (board/copies.h) at a million listed runs: one look-up, as a
// check's end makes it, for a play the index holds a copy of and for a new
// one, and for a new play whose opening a tenth of the stored runs share.
// copy_index_bench [DATABASE-URL [RUNS]] (sqlite:PATH or postgresql://; by
// default sqlite:copy-index.db in the temporary folder and 1 000 000 runs).
// The store is filled once, straight into the index's tables, and kept: a
// second run measures at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "board/copies.h"
#include "board/store.h"

namespace {

struct cRandom {
    std::uint64_t s;
    std::uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// A made-up play of 60 to 306 s, a feature in about half of its seconds;
// with shared, its first features those every such play has.
sPlay MadeUpPlay(std::uint64_t seed, bool shared) {
    cRandom r{seed * 0x9e3779b97f4a7c15ull + 1};
    sPlay play;
    play.seconds = 60 + static_cast<int>(r.Next() % 247);
    cRandom common{12345};
    for (int s = 1; s <= play.seconds; ++s) {
        const bool opening = shared && s <= 15;
        const std::uint64_t pick = opening ? common.Next() : r.Next();
        if (pick % 2) continue;
        play.features.push_back((static_cast<std::uint64_t>(s) << 48) | ((pick >> 8) & ((1ull << 48) - 1)));
    }
    return play;
}

std::unique_ptr<cStore> gStore;
std::int64_t gRuns = 0;

void Fill(std::int64_t runs) {
    std::int64_t have = 0;
    gStore->Atomically(false, [&] {
        const auto rows = gStore->Query("SELECT COUNT(*) FROM plays", {});
        have = rows.empty() ? 0 : rows[0][0].number;
    });
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t seq = have + 1; seq <= runs;) {
        gStore->Batch([&] {
            for (int i = 0; i < 10000 && seq <= runs; ++i, ++seq) {
                const sPlay play = MadeUpPlay(static_cast<std::uint64_t>(seq), seq % 10 == 0);
                gStore->Query("INSERT INTO plays (seq, id, key_hash, features) VALUES ($1, $2, $3, $4)",
                              {sValue::Int(seq), sValue::Text(std::to_string(seq)), sValue::Text("k"),
                               sValue::Blob(EncodePlay(play))});
                for (std::int64_t band : CopyBands(play))
                    gStore->Query("INSERT INTO play_bands (band, seq) VALUES ($1, $2)",
                                  {sValue::Int(band), sValue::Int(seq)});
            }
        });
        if (seq % 100000 == 1)
            std::fprintf(stderr, "filled %lld runs\n", static_cast<long long>(seq - 1));
    }
    if (runs > have)
        std::fprintf(stderr, "filled %lld runs in %.0f s\n", static_cast<long long>(runs - have),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void Look(benchmark::State& state, const sPlay& play, bool expectFound) {
    std::size_t found = 0;
    for (auto _ : state) {
        gStore->Atomically(false, [&] { found = gStore->FindPlays(play, 0).size(); });
        benchmark::DoNotOptimize(found);
    }
    if ((found > 0) != expectFound) state.SkipWithError("the look-up found what it should not, or missed it");
    state.counters["found"] = static_cast<double>(found);
}

void CopyOfAStoredRun(benchmark::State& state) {
    // A stored play cut short: the thief's copy.
    sPlay play = MadeUpPlay(static_cast<std::uint64_t>(gRuns / 2 + 1), false);
    play.seconds = play.seconds * 2 / 3;
    while (!play.features.empty() && static_cast<int>(play.features.back() >> 48) > play.seconds)
        play.features.pop_back();
    Look(state, play, true);
}

void NewPlay(benchmark::State& state) { Look(state, MadeUpPlay(static_cast<std::uint64_t>(gRuns) + 77, false), false); }

void NewPlayWithTheCommonOpening(benchmark::State& state) {
    Look(state, MadeUpPlay(static_cast<std::uint64_t>(gRuns) + 79, true), false);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string url = argc > 1 ? argv[1]
                                     : "sqlite:" + (std::filesystem::temp_directory_path() / "copy-index.db").string();
    gRuns = argc > 2 ? std::atoll(argv[2]) : 1000000;
    std::string error;
    gStore = OpenStore(url, error);
    if (!gStore || !gStore->Migrate(error)) {
        std::fprintf(stderr, "copy_index_bench: %s\n", error.c_str());
        return 1;
    }
    Fill(gRuns);
    benchmark::RegisterBenchmark("CopyIndex/CopyOfAStoredRun", CopyOfAStoredRun)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopyIndex/NewPlay", NewPlay)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopyIndex/NewPlayWithTheCommonOpening", NewPlayWithTheCommonOpening)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    gStore.reset();
    return 0;
}
