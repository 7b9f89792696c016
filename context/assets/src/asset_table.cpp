/*
 * Serves the embedded start page from Brotli data linked into the program. A lookup compares keys
 * in turn and decodes the matching stream afresh, while listing returns the compressed bytes as
 * stored.
 */
#include "context/asset_table.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace embedded {
extern const unsigned char index_html_br[];
extern const std::size_t index_html_br_size;
}  // namespace embedded

namespace context {
namespace {

const std::array<AssetEntry, 1>& entries() {
  // Static storage is needed because AssetTable keeps only a span over these entries; a local
  // array would leave it dangling.
  static const std::array<AssetEntry, 1> table{
      AssetEntry{kEmbeddedStartPage, {embedded::index_html_br, embedded::index_html_br_size}}};
  return table;
}

}  // namespace

AssetTable embedded_asset_table() { return AssetTable(entries()); }

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  // The decoder advances next_in and avail_in across passes, so both live outside the loop, while
  // the output chunk is reused from its start each time. A 10,000-byte page needs at least three
  // passes.
  const std::uint8_t* next_in = stream.data();
  std::size_t avail_in = stream.size();
  std::array<std::uint8_t, 4096> chunk;
  while (true) {
    std::uint8_t* next_out = chunk.data();
    std::size_t avail_out = chunk.size();
    auto rc = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.insert(out.end(), chunk.data(), next_out);
    // Bytes left after the end of the stream count as damage, so the whole result is dropped.
    if (rc == BROTLI_DECODER_RESULT_SUCCESS) return avail_in == 0 ? std::optional(std::move(out)) : std::nullopt;
    if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // an error, or input ended before the stream did
  }
}

void AssetTable::prepare_assets(app::App&) const {}

std::optional<std::vector<std::uint8_t>> AssetTable::lookup_asset(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.key == key) return brotli_decode(e.data);
  return std::nullopt;
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> AssetTable::list_assets() const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> out;
  for (const auto& e : entries_) out.emplace_back(e.key, e.data);
  return out;
}

std::vector<std::string_view> AssetTable::asset_csp_hashes(std::string_view) const { return {}; }

}  // namespace context
