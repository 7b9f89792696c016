#include "shell/speech.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glib.h>

namespace shell {
namespace {

constexpr char kTool[] = "spd-say";

// An argument vector for g_spawn_*: the strings it points into live as long as it does.
class Argv {
 public:
  explicit Argv(std::vector<std::string> args) : strings_(std::move(args)) {
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  Argv(const Argv&) = delete;
  Argv& operator=(const Argv&) = delete;
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Runs a program found through the search path and waits for it: true when it started and exited 0.
bool run_and_wait(std::vector<std::string> args, GSpawnFlags flags) {
  Argv argv(std::move(args));
  g_autoptr(GError) error = nullptr;
  int status = 0;
  if (!g_spawn_sync(nullptr, argv.get(), nullptr, flags, nullptr, nullptr, nullptr, nullptr, &status, &error))
    return false;
  return g_spawn_check_wait_status(status, nullptr);
}

void cancel_speech() {
  // Its status does not matter: speech that cannot be cancelled must not keep new speech from starting.
  run_and_wait({kTool, "-C"}, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN));
}

bool is_unicode_white_space(gunichar c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

}  // namespace

std::string speech_rate_text(double rate) {
  // The scale is computed in single precision, as the tool's callers always have.
  const float clamped = static_cast<float>(std::clamp(rate, 0.1, 2.0));
  const float scaled = std::round((clamped - 1.0f) * 100.0f);
  const int value = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, -100.0f, 100.0f));
  return std::to_string(value);
}

std::string speech_language_prefix(std::string_view lang) {
  return std::string(lang.substr(0, lang.find_first_of("-_")));
}

std::string cut_speech_text(std::string_view text) {
  std::size_t scalars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool continuation = (byte & 0xc0) == 0x80;
    if (!continuation && scalars++ == kMaxSpeechText) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

bool is_blank_speech_text(std::string_view text) {
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == gunichar(-1) || c == gunichar(-2) || !is_unicode_white_space(c)) return false;
    p = g_utf8_next_char(p);
  }
  return true;
}

std::optional<std::vector<std::string>> speak_arguments(std::string_view text,
                                                        const std::optional<std::string>& lang, double rate) {
  std::string cut = cut_speech_text(text);
  if (is_blank_speech_text(cut)) return std::nullopt;
  std::vector<std::string> args{"-r", speech_rate_text(rate)};
  if (lang) {
    args.push_back("-l");
    args.push_back(speech_language_prefix(*lang));
  }
  args.push_back("--");
  args.push_back(std::move(cut));
  return args;
}

bool find_speech_tool() {
  return run_and_wait({"which", kTool}, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN |
                                                    G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL));
}

bool speech_available() {
  static const bool available = find_speech_tool();
  return available;
}

void stop_speech() {
  if (find_speech_tool()) cancel_speech();
}

app::Result<void> speak(std::string_view text, const std::optional<std::string>& lang, double rate) {
  if (!find_speech_tool()) return app::Error{"no tts backend"};
  auto args = speak_arguments(text, lang, rate);
  if (!args) return {};
  cancel_speech();
  args->insert(args->begin(), kTool);
  Argv argv(std::move(*args));
  g_autoptr(GError) error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the speaker through a short-lived intermediate child that
  // it reaps at once, so the speech goes on unwatched and never lingers as a zombie.
  if (!g_spawn_async(nullptr, argv.get(), nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN | G_SPAWN_STDOUT_TO_DEV_NULL |
                                 G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, &error))
    return app::Error{error->message};
  return {};
}

}  // namespace shell
