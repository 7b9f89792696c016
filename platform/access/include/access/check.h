// Judging one command call from a page against the access-control tables.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_tables.h"
#include "access/page_origin.h"

namespace acl {

// The framework's internal fetch of channel data; it is never refused.
inline constexpr std::string_view channel_fetch_command = "plugin:__internal|channel_fetch";

// The grants that let the call through; they point into the tables, which outlive every call.
// A few are held in place, so that judging a call allocates nothing.
class SelectedGrants {
 public:
  void push_back(const CommandGrant* grant) {
    if (spill_.empty() && size_ < held_.size()) {
      held_[size_++] = grant;
      return;
    }
    if (spill_.empty()) spill_.assign(held_.begin(), held_.end());
    spill_.push_back(grant);
    ++size_;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const CommandGrant* const* begin() const { return spill_.empty() ? held_.data() : spill_.data(); }
  const CommandGrant* const* end() const { return begin() + size_; }
  const CommandGrant* operator[](std::size_t i) const { return begin()[i]; }

 private:
  std::array<const CommandGrant*, 4> held_{};
  std::vector<const CommandGrant*> spill_;
  std::size_t size_ = 0;
};

// None: refuse the call (answer refusal_text) before any handler runs.
// A list: allow it, with the matching grants. The list is empty only for a call that is not judged
// (the channel fetch, or an application command from a local page when the application declares no
// permissions of its own).
std::optional<SelectedGrants> check_command_access(const AccessControlTables& tables, std::string_view command,
                                                   std::string_view window_label, std::string_view webview_label,
                                                   const PageOrigin& origin);

// "Command " + the invoked command + " not allowed by ACL".
std::string refusal_text(std::string_view command);

}  // namespace acl
