#include "shell/further_copy.h"

#include <glib.h>

#include <filesystem>

namespace shell {

app::Result<std::string> own_executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return app::Error{"cannot find the program's own path: " + ec.message()};
  return path.string();
}

app::Result<void> start_detached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks twice and reaps the middle process itself, so the
  // program is adopted by init and leaves no zombie here. Descriptors beyond the standard three close.
  g_autoptr(GError) error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_CHILD_INHERITS_STDIN, nullptr, nullptr, nullptr,
                     &error))
    return app::Error{error->message};
  return {};
}

}  // namespace shell
