/*
 * Offers the update download to the page as three commands: begin, chunk and install. Each handler
 * fetches the shared UpdateSlot from the application, reads its arguments and passes both to the
 * matching update function, so the slot is what links one call to the next. The handlers run
 * inside guarded, which turns a thrown standard exception into the same kind of error answer as a
 * returned failure.
 */
#include <array>
#include <exception>
#include <string>

#include <glib.h>

#include "shell/commands.h"
#include "shell/update_args.h"
#include "shell/update_download.h"
#include "shell/update_progress.h"
#include "shell/update_slot.h"

namespace shell {

namespace {

// Paths are bytes; the page gets text, with what is not UTF-8 replaced.
std::string path_text(const std::filesystem::path& path) {
  // The result can differ from the real name: a stray byte in it becomes U+FFFD, so such a text no
  // longer leads back to the file.
  const std::string& bytes = path.native();
  char* valid = g_utf8_make_valid(bytes.data(), gssize(bytes.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

// Finds the slot that setup_app registered. The shared pointer keeps it alive while the handler
// works, and an absent slot becomes an error that names the command.
app::Result<std::shared_ptr<UpdateSlot>> download_state(const app::CommandCall& call) {
  auto slot = call.app.state<UpdateSlot>();
  if (!slot) return app::Error{call.name + ": no download state"};
  return slot;
}

// Nothing unexpected may escape into the event loop: it becomes the call's answer.
template <class F>
app::Result<nlohmann::json> guarded(const app::CommandCall& call, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return app::Error{call.name + ": " + e.what()};
  }
}

app::Result<nlohmann::json> update_begin(app::CommandCall& call) {
  return guarded(call, [&]() -> app::Result<nlohmann::json> {
    auto slot = download_state(call);
    if (!slot) return app::Error{slot.error()};
    auto filename = app::read_string_arg(call, "filename");
    if (!filename) return app::Error{filename.error()};
    auto total = read_optional_count_arg(call, "total");
    if (!total) return app::Error{total.error()};
    // An omitted or null total is passed on as 0, the same as a page that sends 0.
    auto path = begin_update(*slot.value(), filename.value(), total.value().value_or(0));
    if (!path) return app::Error{path.error()};
    return nlohmann::json(path_text(path.value()));
  });
}

app::Result<nlohmann::json> update_chunk(app::CommandCall& call) {
  return guarded(call, [&]() -> app::Result<nlohmann::json> {
    auto slot = download_state(call);
    if (!slot) return app::Error{slot.error()};
    // A piece is megabytes: read in place.
    auto data = app::read_string_view_arg(call, "data");
    if (!data) return app::Error{data.error()};
    // The data is a view, so the call's arguments must stay untouched until the piece has been
    // appended.
    auto progress = append_update_chunk(*slot.value(), data.value());
    if (!progress) return app::Error{progress.error()};
    // Sent only after the piece was appended, and ahead of the answer, which repeats the received
    // count.
    emit_update_progress(call.app, progress.value());
    return nlohmann::json(progress.value().received);
  });
}

app::Result<nlohmann::json> update_install(app::CommandCall& call) {
  return guarded(call, [&]() -> app::Result<nlohmann::json> {
    auto slot = download_state(call);
    if (!slot) return app::Error{slot.error()};
    // The callback holds its own copy of the application handle, so it can still end the program
    // after this call is gone.
    auto path = install_update(*slot.value(), [app = call.app] { app.exit(0); });
    if (!path) return app::Error{path.error()};
    return nlohmann::json(path_text(path.value()));
  });
}

const std::array<CommandEntry, 3> kRows{{
    {"ravlo_update_begin", CommandRun::AtOnce, update_begin},
    {"ravlo_update_chunk", CommandRun::AtOnce, update_chunk},
    {"ravlo_update_install", CommandRun::AtOnce, update_install},
}};

}  // namespace

// The span points into a static array and so stays valid after the return.
std::span<const CommandEntry> update_commands() { return kRows; }

}  // namespace shell
