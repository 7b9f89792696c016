#include <array>

#include "shell/commands.h"
#include "shell/speech.h"

namespace shell {
namespace {

app::Result<nlohmann::json> tts_stop(app::CommandCall&) {
  stop_speech();
  return nlohmann::json(nullptr);
}

app::Result<nlohmann::json> tts_speak(app::CommandCall& call) {
  auto text = app::read_string_arg(call, "text");
  if (!text) return app::Error{text.error()};
  auto lang = app::read_optional_string_arg(call, "lang");
  if (!lang) return app::Error{lang.error()};
  auto rate = app::read_optional_number_arg(call, "rate");
  if (!rate) return app::Error{rate.error()};
  auto spoken = speak(text.value(), lang.value(), rate.value().value_or(1.0));
  if (!spoken) return app::Error{spoken.error()};
  return nlohmann::json(nullptr);
}

app::Result<nlohmann::json> tts_available(app::CommandCall&) { return nlohmann::json(speech_available()); }

// All three block the main thread only for "which" and the cancel run; the speaker itself is not waited for.
constexpr std::array<CommandEntry, 3> kRows{{
    {"tts_stop", CommandRun::AtOnce, tts_stop},
    {"tts_speak", CommandRun::AtOnce, tts_speak},
    {"tts_available", CommandRun::AtOnce, tts_available},
}};

}  // namespace

std::span<const CommandEntry> speech_commands() { return kRows; }

}  // namespace shell
