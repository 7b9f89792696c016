// Sign-in jobs block on the keyring, the device lock and HTTPS: they run on the blocking pool
// while the calling task only waits for them.
#pragma once

#include <functional>
#include <string>

#include "shared_signin/result.h"

namespace shell {

// A job's answer: a truth value, or one error code.
using JobResult = shared_signin::Result<bool, std::string>;

// Runs job on the async runtime's blocking pool and waits for it; "worker" when it cannot be
// joined (it could not be started, or ended without an answer).
JobResult await_blocking(std::function<JobResult()> job);

}  // namespace shell
