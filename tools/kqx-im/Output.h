#pragma once

#include <string>
#include <string_view>

namespace kqxim {

// The line with every control character (C0, DEL and C1) written as an escape: texts and
// ids come from other users and the server, and must not steer the terminal.
std::string Escaped(std::string_view line);

// Writes the line, escaped, to standard output at once; safe from any thread.
void PrintLine(const std::string& line);

// A text message's text; any other registered kind as its class and its fields on one line
// (what it encodes again, or, for a kind that is only ever received, its body); an unknown
// kind or an unreadable body as the raw body.
std::string Readable(const std::string& objectName, const std::string& content);

// Ends the engine and waits for its connection threads. When one does not end it could still
// call listeners that are about to go, so the process leaves at once with status 1.
void UninitEngineOrExit();

// Every built-in content kind, so that arriving messages decode as the app will decode them.
void RegisterContents();

// The object name of a text and its registry flags (stored and counted as unread).
inline constexpr const char* kTextObjectName = "VX:TxtMsg";
inline constexpr int kTextFlags = 3;

}  // namespace kqxim
