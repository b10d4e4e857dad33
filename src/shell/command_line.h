// The DOS command line: /B for black and white, anything else for the usage.
#pragma once

void parse_command_line(int argc, const char* const* argv);
// 1 when the command line asks for the usage text (any option but /B), so
// that the utility prints it and ends without touching the screen; else 0.
int command_line_shows_usage(int argc, const char* const* argv);
void print_usage();
// Writes a zero-ended text to standard output.
void print_text(const char* text);
