// The DOS command line: /B for black and white, anything else for the usage.
#pragma once

void parse_command_line(int argc, const char* const* argv);
void print_usage();
// Writes a zero-ended text to standard output.
void print_text(const char* text);
