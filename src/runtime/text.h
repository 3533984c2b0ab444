// The run time's text and byte commands. No Qt here: subsystem 1 builds on this alone.
//
// Every Text is a byte string in the GBK code page. Positions are 1-based and count bytes.
// Scans step through a text character by character: a byte of 0x80 or above starts a
// two-byte character, so no match ever starts on a character's second byte.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;
using Bytes = std::vector<std::uint8_t>;
using TextArray = std::vector<Text>;

// The i-th element of a 1-based array; the empty text when i is out of range.
const Text& element(const TextArray& array, int i);

// Width in bytes of the character that starts with `lead`.
constexpr int char_width(unsigned char lead) { return lead >= 0x80 ? 2 : 1; }

// 1-based position of the first match of `wanted` at or after `start` (values below 1 mean 1),
// or -1. An empty `wanted` is found at 1 whenever a byte lies at or after the start. With
// `case_insensitive`, only the ASCII letters are compared without case.
int find_text(std::string_view text, std::string_view wanted, int start = 0,
              bool case_insensitive = false);

// Pieces of `text` between separators: inner empty pieces stay, one empty piece at the end is
// dropped, an empty text gives none, an empty separator gives the whole text. A separator byte
// that is the second byte of a character never splits.
TextArray split_text(std::string_view text, std::string_view separator);

// Every non-overlapping occurrence of `from`, left to right, replaced by `to`.
Text replace_text(std::string_view text, std::string_view from, std::string_view to,
                  bool case_insensitive = false);

// `length` bytes from 1-based `start`; clipped to the text, empty for a length below 1.
Text text_mid(std::string_view text, int start, int length);

// Bytes up to the first zero byte.
Text to_text(const Bytes& bytes);
// A real with at most 13 significant digits and no trailing zeros ("33", "0.5").
Text to_text(double value);
Text to_text(int value);
Bytes to_bytes(std::string_view text);

// ASCII spaces and GBK full-width spaces (A1 A1) removed at both ends.
Text trim_both_ends(std::string_view text);

// Whole number, halves away from zero, after adding 1e-12 to the magnitude.
double round_number(double value);

// ASCII letters A-Z lowered; every other byte unchanged.
Text ascii_lower(std::string_view text);
Text ascii_upper(std::string_view text);

// UTF-8 to GBK and back (iconv). Characters that do not convert become '?' (to GBK) or
// U+FFFD (from GBK); nothing throws.
Text gbk(std::string_view utf8);
std::string utf8_from_gbk(std::string_view gbk_text);

// Lets the calling thread handle its pending window messages. Only the thread that owns
// the windows has a hook; on every other thread this is a no-op costing one load.
using ProcessEventsHook = void (*)();
void set_process_events_hook(ProcessEventsHook hook);
bool process_events_wanted();  // true when the calling thread has messages to handle
void process_events();

// Set once at exit: transfers in progress abort, workers wind down.
std::atomic<bool>& runtime_stop_flag();
