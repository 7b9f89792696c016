// The application's embedded front-end files: each stored as one Brotli stream, decoded per lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/context.h"

namespace context {

struct AssetEntry {
  std::string_view key;                // "/" + path relative to the front-end directory
  std::span<const std::uint8_t> data;  // Brotli stream
};

class AssetTable final : public app::AssetProvider {
 public:
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  void prepare_assets(app::App& app) const override;
  std::optional<std::vector<std::uint8_t>> lookup_asset(std::string_view key) const override;
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_assets() const override;
  std::vector<std::string_view> asset_csp_hashes(std::string_view key) const override;

 private:
  std::span<const AssetEntry> entries_;
};

// The table built into this program: the start page "/index.html".
AssetTable embedded_asset_table();
inline constexpr std::string_view kEmbeddedStartPage = "/index.html";

// Decodes one whole Brotli stream; nothing when it is damaged or truncated.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream);

}  // namespace context
