#pragma once
// One check per kind of value the subcommands take, shared by all of them, so that every
// subcommand refuses the same value the same way. A value that can never be right (a
// negative row, "nan" seconds, a time that is no time) is a bad argument: the parser
// stops with exit 2. A value that does not fit the card (a row past the end of its list,
// a time outside the loaded recording, a missing folder) is a UserError: exit 1.
// Either way stderr gets one line.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace dl::cli {

// Seconds: a finite number above zero.
const CLI::Validator& secondsValue();
// A count: a whole number of at least 1.
const CLI::Validator& countValue();
// A list row: a whole number of at least 0 (each item of a comma list).
const CLI::Validator& rowValue();
// A time "YYYY.MM.DD hh:mm:ss" that exists on the calendar.
const CLI::Validator& timeValue();

// --from and --to, each a checked "YYYY.MM.DD hh:mm:ss"; --to takes its whole second.
void addStretchOptions(CLI::App& command, std::string& from, std::string& to);

// "YYYY.MM.DD hh:mm:ss" as play milliseconds; UserError when it is not a time.
int64_t parseCliTime(const std::string& text);

// The row of a list of listSize rows; UserError naming the list when there is no such row.
void requireRow(int row, size_t listSize, const std::string& listName);
// Every one of rows is on the list.
void requireRows(const std::vector<int>& rows, size_t listSize, const std::string& listName);
// The time (play milliseconds) of text, which must lie within the second-wide moments of
// [beginMs, endMs]; UserError naming the span otherwise.
int64_t timeWithin(const std::string& text, int64_t beginMs, int64_t endMs);

// An existing folder (a card, a backup); UserError otherwise.
void requireFolder(const std::string& path);
// An existing regular file; UserError otherwise.
void requireFile(const std::string& path);

}  // namespace dl::cli
