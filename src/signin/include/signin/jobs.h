// Publishing this shell's own sign-in to the other shells: from an access token (mint) or from a
// one-time ticket (adopt). Both hold the device lock while they change the shared record.
#pragma once

#include <filesystem>
#include <string_view>

#include "shared_signin/context.h"
#include "signin/blocking_job.h"

namespace shell {

// Blocking. The result is true, or the code ("busy", "refused", "no-vault", "bad-token",
// "unavailable", "bad-reply"); each ends with one "mint: ..." log line.
JobResult mint_with(shared_signin::SigninContext& context, std::string_view access_token);
// The same from a ticket; "bad-ticket" for an empty one; log lines "adopt: ...".
JobResult adopt_with(shared_signin::SigninContext& context, std::string_view ticket);

// On a context for `dir` with the keyring entry, the standard lock wait and a new HTTPS client.
JobResult mint_job(const std::filesystem::path& dir, std::string_view access_token);
JobResult adopt_job(const std::filesystem::path& dir, std::string_view ticket);

}  // namespace shell
