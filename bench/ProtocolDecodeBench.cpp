// Decoding the two big answers into records, side by side with a plain
// simdjson DOM parse of the same bytes (the floor any reader pays).
#include "bench/BigMapAnswers.h"
#include "engine/Log.h"
#include "map/MapCellChanges.h"
#include "protocol/records/MapDataJSON.h"
#include "protocol/records/MapStringSplit.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncData.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace pixora {
namespace {

// 10,000 pixels of a busy map, a third of them finished with a reward.
const std::string& MinedPixelsAnswer() {
    // Built on the first call and kept. The benchmarks call this before their timed loops, so
    // generating the text is not measured, and the fixed seed gives the same bytes on each run.
    static const std::string text = [] {
        static const char* names[] = {"Aur Coin", "Lucky Coin", "Fruit", "Jam", "Empty"};
        std::mt19937 random(7);
        MinedPixelsOnMap answer;
        for (int i = 0; i < 10000; ++i) {
            MinePixelData& pixel = answer.pixels.emplace_back();
            pixel.finish = 1700000000.0 + random() % 100000 + (random() % 1000) / 1000.0;
            // Every third pixel is mining, 3,334 of the 10,000; the other 6,666 get content below,
            // so the reader meets both present and absent optional parts.
            pixel.mining = i % 3 == 0;
            pixel.queued = i % 17 == 0;
            pixel.layer = static_cast<int32_t>(random() % 3);
            pixel.x = static_cast<int32_t>(random() % 1000);
            pixel.y = static_cast<int32_t>(random() % 1000);
            pixel.id = 100000 + i;
            pixel.user_id = static_cast<int32_t>(random() % 500);
            pixel.map_id = 3;
            if (!pixel.mining) {
                auto& content = pixel.content.emplace();
                auto& reward = content.reward.emplace();
                // One draw sets id, name and code together: kind 2 gives id 3, "Fruit" and "r2".
                int kind = static_cast<int>(random() % 5);
                reward.id = kind + 1;
                reward.name = names[kind];
                reward.code = "r" + std::to_string(kind);
                reward.cap = 100;
                reward.prob = 20;
                reward.low = 1;
                reward.high = 5;
                content.quantity = static_cast<int32_t>(random() % 5);
            }
        }
        return RecordJson::Write(answer);
    }();
    return text;
}

// A full-map answer of 1000 x 1000 cells.
const std::string& FullMapAnswer() {
    static const std::string text = [] {
        std::mt19937 random(11);
        MapDataJSON map;
        map.name = "Big map";
        map.id = 3;
        map.status = "true";
        map.users = "1000";
        map.x_size = 1000;
        map.y_size = 1000;
        map.settings.emplace().rewards.emplace().coin_aur.emplace() = Coins{500, 120};
        // One digit per cell and a separator between cells make 1,000,000 + 999,999 = 1,999,999
        // characters, so the string does not grow while it is filled. BM_FullMapDecodeVsDom checks
        // for exactly this length.
        map.data.reserve(2000000);
        for (int i = 0; i < 1000000; ++i) {
            if (i > 0)
                map.data.push_back('|');
            map.data.push_back(static_cast<char>('0' + random() % 3));
        }
        map.created_date = "2024-01-01T00:00:00";
        return RecordJson::Write(map);
    }();
    return text;
}

// The answer's body as the transport hands it over: grown by appending what
// the socket delivered, 16 KiB at a time.
std::string AsReceived(const std::string& text) {
    // No reserve here, so the capacity is what repeated growth leaves, as in a received body. The
    // last append is cut at the end of the text: 40,000 bytes arrive as 16,384, 16,384 and 7,232.
    std::string body;
    for (size_t at = 0; at < text.size(); at += 16384)
        body.append(text, at, 16384);
    return body;
}

// The padded copy, which simdjson needs in order to read past the end of the text, is made before
// the loop. The parser is reused, so its buffers are not allocated anew for each iteration.
void DomParse(benchmark::State& state, const std::string& text) {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Times both readers within the same iteration, so a change in the machine's speed during the run
// touches both alike. `decode` takes no text: the caller must make sure that it reads the same
// bytes as `text`, or the ratio means nothing. The benchmark's own time covers both readers
// together, so only the counters tell them apart.
template <class Decode> void SideBySide(benchmark::State& state, const std::string& text, Decode decode) {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    double domSeconds = 0;
    double decodeSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        simdjson::dom::element root;
        if (parser.parse(padded).get(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        auto t1 = std::chrono::steady_clock::now();
        decode();
        auto t2 = std::chrono::steady_clock::now();
        domSeconds += std::chrono::duration<double>(t1 - t0).count();
        decodeSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["dom_ms"] = domSeconds / n * 1e3;
    state.counters["decode_ms"] = decodeSeconds / n * 1e3;
    // Megabytes here are 10^6 bytes: a 2,000,000 byte text decoded in 2 ms gives 1,000. In the
    // ratio below, 12 ms of decoding against 10 ms of DOM parsing gives 1.2.
    state.counters["decode_MB/s"] = static_cast<double>(text.size()) * n / decodeSeconds / 1e6;
    state.counters["ratio_to_dom"] = decodeSeconds / domSeconds;
}

void BM_MinedPixelsDomParse(benchmark::State& state) {
    DomParse(state, MinedPixelsAnswer());
}

// The record is new in each iteration, so allocating and freeing its 10,000 pixels is part of the
// time. Unlike the comparison below, this reads the constant text through Read.
void BM_MinedPixelsDecode(benchmark::State& state) {
    const std::string& text = MinedPixelsAnswer();
    for (auto _ : state) {
        MinedPixelsOnMap answer;
        // The count is checked as well, so a decode that stops early cannot pass as a fast one.
        if (!RecordJson::Read(text, answer) || answer.pixels.size() != 10000)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The target: decode at most 1.5 x the DOM parse.
void BM_MinedPixelsDecodeVsDom(benchmark::State& state) {
    std::string body = AsReceived(MinedPixelsAnswer());
    // `body` is captured by reference and read again in each iteration, so this relies on ReadInto
    // leaving it fit for another read. The lambda has no benchmark state to report to, so a failed
    // decode ends the whole program instead of yielding a false time.
    SideBySide(state, MinedPixelsAnswer(), [&body] {
        MinedPixelsOnMap answer;
        if (!RecordJson::ReadInto(body, answer))
            std::abort();
        benchmark::DoNotOptimize(answer);
    });
}

void BM_FullMapDomParse(benchmark::State& state) {
    DomParse(state, FullMapAnswer());
}

// Reading the answer and splitting its map string, as the renew step does.
void BM_FullMapDecodeAndSplitVsDom(benchmark::State& state) {
    // Lives outside the lambda, so its storage can be reused from one iteration to the next, while
    // the map record is built afresh each time.
    std::vector<int32_t> cells;
    std::string body = AsReceived(FullMapAnswer());
    SideBySide(state, FullMapAnswer(), [&] {
        MapDataJSON map;
        if (!RecordJson::ReadInto(body, map) || MapStringSplit::Split(map.data, cells).cells != 1000000)
            std::abort();
        benchmark::DoNotOptimize(cells.data());
    });
}

// The full-map answer alone into its record, read as the request layer reads
// it (the target: at most 1.5 x the DOM parse).
void BM_FullMapDecodeVsDom(benchmark::State& state) {
    std::string body = AsReceived(FullMapAnswer());
    SideBySide(state, FullMapAnswer(), [&body] {
        MapDataJSON map;
        if (!RecordJson::ReadInto(body, map) || map.data.size() != 1999999)
            std::abort();
        benchmark::DoNotOptimize(map);
    });
}

// The sync answer of a busy 1000 x 1000 map as the server writes it, read as
// the request layer reads it (the target: at most 1.5 x the DOM parse).
void BM_SyncDecodeVsDom(benchmark::State& state) {
    const std::string& text = bench::BigMapAnswers::Get().syncText;
    std::string body = AsReceived(text);
    SideBySide(state, text, [&body] {
        SyncData sync;
        // Guards against an almost empty answer: at least 99 users must have been decoded.
        if (!RecordJson::ReadInto(body, sync) || sync.users_on_current_map.size() < 99)
            std::abort();
        benchmark::DoNotOptimize(sync);
    });
    // The size of this text is not fixed in this benchmark, so the label shows what the times
    // refer to.
    state.SetLabel(std::to_string(text.size()) + " bytes");
}

// The target: at least 1 GB/s.
void BM_MapStringSplit(benchmark::State& state) {
    MapDataJSON map;
    // Decoded once before the loop, so only the split is timed. The map string is just under 2 MB,
    // so 1 GB/s means about 2 ms per iteration.
    RecordJson::Read(FullMapAnswer(), map);
    std::vector<int32_t> cells;
    for (auto _ : state) {
        auto report = MapStringSplit::Split(map.data, cells);
        if (report.badCells != 0)
            state.SkipWithError("bad cells");
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.data.size()));
}

// The cells following a sync's map string in which one cell changed (at the
// map's start, middle or end: the range), side by side: the whole string
// split and compared, and the string read only where it differs from the one
// before.
void BM_MapStringFollow(benchmark::State& state) {
    MapDataJSON map;
    RecordJson::Read(FullMapAnswer(), map);
    const std::string before = map.data;
    std::string after = before;
    const size_t cell = static_cast<size_t>(state.range(0)) * 999999 / 2;
    after[2 * cell] = after[2 * cell] == '1' ? '0' : '1';
    std::vector<int32_t> shown;
    MapStringSplit::Split(before, shown);
    const std::vector<int32_t> start = shown;
    size_t touched = 0;
    auto count = [&touched](size_t, int32_t) { ++touched; };
    double wholeMs = 0, partMs = 0;
    for (auto _ : state) {
        shown = start;
        auto t0 = std::chrono::steady_clock::now();
        std::vector<int32_t> next;
        MapStringSplit::Split(after, next);
        MapCellChanges::Apply(next, shown, count);
        auto t1 = std::chrono::steady_clock::now();
        shown = start;
        MapCellChanges::Follow(before, after, shown, count, "bench");
        auto t2 = std::chrono::steady_clock::now();
        wholeMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        partMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    if (touched != 2 * static_cast<size_t>(state.iterations()))
        state.SkipWithError("not one cell changed");
    const double n = static_cast<double>(state.iterations());
    state.counters["split_and_compare_ms"] = wholeMs / n;
    state.counters["follow_ms"] = partMs / n;
    state.counters["follow_vs_split"] = partMs / wholeMs;
}

void BM_MinedPixelsWrite(benchmark::State& state) {
    MinedPixelsOnMap answer;
    // The record comes from reading the generated text back, so what is written has the shape of a
    // decoded answer. The size of that same text serves below as the bytes written per iteration.
    RecordJson::Read(MinedPixelsAnswer(), answer);
    for (auto _ : state) {
        std::string text = RecordJson::Write(answer);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MinedPixelsAnswer().size()));
}

// What a logged full-map answer costs: every log line passes the redaction.
void BM_FullMapDebugLineRedact(benchmark::State& state) {
    // Put together once, before the timing. The body makes up nearly all of the line, so the
    // result shows the cost of redacting about 2 MB.
    const std::string line =
        "Response: POST http://127.0.0.1:8787/map -> HTTP/1.1 200 OK body " + FullMapAnswer();
    for (auto _ : state) {
        std::string clean = Log::Redact(line);
        benchmark::DoNotOptimize(clean.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

BENCHMARK(BM_MinedPixelsDomParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinedPixelsDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinedPixelsDecodeVsDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinedPixelsWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullMapDomParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullMapDecodeAndSplitVsDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullMapDecodeVsDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncDecodeVsDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapStringSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapStringFollow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullMapDebugLineRedact)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pixora
