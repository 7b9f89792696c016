// Text-to-speech through speech-dispatcher's command-line tool "spd-say", always started by its bare
// name through the search path. The pure parts are separate so that the argument vector can be checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.h"

namespace shell {

// The most Unicode scalar values of one spoken text.
inline constexpr std::size_t kMaxSpeechText = 400;

// A page's rate (1.0 normal, 2.0 twice as fast) on the tool's scale of -100 to 100, in decimal.
std::string speech_rate_text(double rate);

// "fa-IR" -> "fa", "en_US" -> "en": the part before the first "-" or "_".
std::string speech_language_prefix(std::string_view lang);

// The first kMaxSpeechText scalar values of text (all of it when shorter).
std::string cut_speech_text(std::string_view text);

// True when text holds nothing but Unicode white space.
bool is_blank_speech_text(std::string_view text);

// The arguments of "spd-say" (without the program name) that speak text, or nothing when the cut text is
// blank. The text comes after "--", so a text that begins with "-" is never read as an option.
std::optional<std::vector<std::string>> speak_arguments(std::string_view text,
                                                        const std::optional<std::string>& lang, double rate);

// Whether "which spd-say" finds the tool now.
bool find_speech_tool();

// find_speech_tool's first answer in this process, kept for good.
bool speech_available();

// Cancels all speech when the tool is there; waits for the cancel to end.
void stop_speech();

// Cancels what is being spoken and starts speaking text; the speaking process is not waited for.
// Errors: "no tts backend", or the text of a failed start.
app::Result<void> speak(std::string_view text, const std::optional<std::string>& lang, double rate);

}  // namespace shell
