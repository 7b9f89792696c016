// The program's main routine: environment defaults, start address, title, context, then the event loop.
#pragma once

namespace shell {

// Returns only the exit status of an orderly exit; fatal stops end the process themselves.
int shell_main(int argc, char** argv);

// Sets name to "1" when it is absent; a present value stays, even an empty one.
void set_env_flag(const char* name);

}  // namespace shell
