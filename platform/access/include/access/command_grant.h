// One grant of a command: where the calling page must be and which windows may call.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "access/label_pattern.h"
#include "access/remote_origin_pattern.h"

namespace acl {

struct CallerContext {
  // The page is served by the framework itself.
  struct Local {};
  // The page's address must match the pattern.
  struct Remote {
    RemoteOriginPattern origin;
  };

  std::variant<Local, Remote> value;

  static CallerContext local() { return {Local{}}; }
  static CallerContext remote(RemoteOriginPattern origin) { return {Remote{std::move(origin)}}; }
  bool is_local() const { return std::holds_alternative<Local>(value); }
  const Remote* remote_origin() const { return std::get_if<Remote>(&value); }
};

struct CommandGrant {
  CallerContext context;
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> webviews;
  std::optional<std::uint64_t> scope_id;
};

}  // namespace acl
