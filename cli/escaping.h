#pragma once
// Stored texts (paths, file names, messages) made safe for each output: valid UTF-8,
// quoted and escaped for JSON and Prometheus labels, one printable line for a terminal
// and for the plugin convention, whose "|" starts the performance data.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel::cli {

// Each byte that is not part of a well-formed UTF-8 sequence becomes U+FFFD.
std::string validUtf8(std::string_view text);

// Control characters (C0, DEL, C1) and the bidirectional marks, embeddings, overrides and
// isolates never pass raw: JSON escapes them as \uXXXX, the other forms show "?".

// A JSON string literal, quotes included.
std::string jsonString(std::string_view text);

// A Prometheus label value without its quotes: backslash, double quote and line feed
// escaped, the other controls shown as "?".
std::string prometheusLabelValue(std::string_view text);

// One line of printable text: controls become "?", so a stored text cannot move the
// cursor, start a new line or reverse what follows it.
std::string printableLine(std::string_view text);

// A printable line for the plugin convention: "|" becomes U+00A6 as well.
std::string pluginText(std::string_view text);

// Characters (code points) in valid UTF-8, for aligning columns.
std::size_t displayWidth(std::string_view text);

}  // namespace tavrel::cli
