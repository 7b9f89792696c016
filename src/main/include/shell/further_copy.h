// Starting another copy of this program, left to run on its own.
#pragma once

#include <string>
#include <vector>

#include "app/result.h"

namespace shell {

// The path of this process's executable as the kernel reports it.
app::Result<std::string> own_executable_path();

// Starts program (an absolute path, no shell, no path search) with args after its name. The child
// inherits the environment, working directory and standard streams; nobody waits for it and it never
// lingers as a zombie of this process.
app::Result<void> start_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace shell
