// The update path's throughput, each figure against a baseline measured in the same run:
//   base64_decode_1MiB: our decoder against OpenSSL's EVP_DecodeBlock on the same 1 MiB pieces;
//   update_chunk_1MiB: one whole piece through the download state (decode, checked directory, append) against
//   the bare minimum for the same job (OpenSSL's decoder and one plain append to an open-by-path file).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <glib.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shell/update_base64.h"
#include "shell/update_download.h"

namespace {

constexpr std::size_t kPiece = 1 << 20;
// The file is started over after this many pieces, so that the disk does not fill up during a long run.
constexpr int kPiecesPerFile = 64;

const std::string& piece_text() {
  static const std::string text = [] {
    std::vector<std::uint8_t> bytes(kPiece);
    std::mt19937 rng(42);
    for (auto& b : bytes) b = std::uint8_t(rng());
    gchar* t = g_base64_encode(bytes.data(), bytes.size());
    std::string s(t);
    g_free(t);
    return s;
  }();
  return text;
}

void BM_Base64Ours(benchmark::State& state) {
  const std::string& text = piece_text();
  std::vector<std::uint8_t> out(shell::update_base64_capacity(text.size()));
  for (auto _ : state) {
    auto n = shell::decode_update_base64(text, out);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  state.counters["goal"] = 1.0;  // at least as fast as OpenSSL
}

void BM_Base64Baseline(benchmark::State& state) {
  const std::string& text = piece_text();
  std::vector<std::uint8_t> out(shell::update_base64_capacity(text.size()));
  for (auto _ : state) {
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// A private temporary directory for the run's files.
struct BenchDir {
  BenchDir() {
    char tmpl[] = "/tmp/rv-update-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    path = tmpl;
    ::setenv("TMPDIR", tmpl, 1);
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

BenchDir& bench_dir() {
  static BenchDir dir;
  return dir;
}

void BM_ChunkOurs(benchmark::State& state) {
  bench_dir();
  const std::string& text = piece_text();
  shell::UpdateSlot slot;
  int in_file = kPiecesPerFile;
  for (auto _ : state) {
    if (in_file == kPiecesPerFile) {
      state.PauseTiming();
      if (!shell::begin_update(slot, "bench.AppImage", 0)) state.SkipWithError("begin failed");
      in_file = 0;
      state.ResumeTiming();
    }
    auto progress = shell::append_update_chunk(slot, text);
    if (!progress) state.SkipWithError(progress.error().c_str());
    benchmark::DoNotOptimize(progress);
    ++in_file;
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  state.counters["goal"] = 1.25;  // at least 0.8 times the baseline's throughput
}

void BM_ChunkBaseline(benchmark::State& state) {
  const std::filesystem::path file = bench_dir().path / "baseline.bin";
  const std::string& text = piece_text();
  int in_file = kPiecesPerFile;
  for (auto _ : state) {
    if (in_file == kPiecesPerFile) {
      state.PauseTiming();
      int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) state.SkipWithError("create failed");
      ::close(fd);
      in_file = 0;
      state.ResumeTiming();
    }
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.data(), std::size_t(n)) != n) state.SkipWithError("write failed");
    ::close(fd);
    ++in_file;
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

BENCHMARK(BM_Base64Ours)->Name("base64_decode_1MiB/ours")->UseRealTime();
BENCHMARK(BM_Base64Baseline)->Name("base64_decode_1MiB/baseline")->UseRealTime();
BENCHMARK(BM_ChunkOurs)->Name("update_chunk_1MiB/ours")->UseRealTime();
BENCHMARK(BM_ChunkBaseline)->Name("update_chunk_1MiB/baseline")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
