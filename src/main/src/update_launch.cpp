#include "shell/update_launch.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>

#include <memory>
#include <system_error>
#include <thread>

#include "shell/update_dir.h"

extern char** environ;

namespace shell {
namespace {

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_fn(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

app::Result<void> start_detached(const std::vector<std::string>& argv, bool search_path) {
  if (argv.empty()) return app::Error{errno_text(EINVAL)};
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  SpawnSetup setup;
  for (int fd : {1, 2}) {
    if (int err = posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", O_WRONLY, 0))
      return app::Error{errno_text(err)};
  }
  // The installer starts from a clean slate of signals, whatever the thread that started it had blocked.
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &pipe);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int err = search_path ? posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ)
                        : posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
  if (err != 0) return app::Error{errno_text(err)};
  return {};
}

void call_after(std::chrono::milliseconds delay, std::function<void()> fn) {
  try {
    std::thread([delay, fn] {
      std::this_thread::sleep_for(delay);
      fn();
    }).detach();
    return;
  } catch (const std::system_error&) {
  }
  g_timeout_add_full(G_PRIORITY_DEFAULT, guint(delay.count()), run_once, new std::function<void()>(std::move(fn)),
                     free_fn);
}

}  // namespace shell
