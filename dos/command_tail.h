// The DOS command line as a C program's argc and argv.
//
// DOS hands a program only the command tail: in the program segment prefix
// at 80h a length byte, then the text after the program name (up to 127
// characters, usually with a leading space), ended by a carriage return.
#pragma once

#include <stdint.h>

const uint16_t kCommandTailCapacity = 128;  // text bytes after the length byte
const int kMaxCommandWords = 64;            // a 127-character tail has at most 64

struct CommandWords {
    char text[kCommandTailCapacity + 1];     // the tail with each word zero-ended
    const char* argv[kMaxCommandWords + 2];  // program name, words, null
    int argc;
};

// Splits `tail` (the length byte first) into words separated by spaces and
// tabs, as a DOS C runtime does; argv[0] is `program_name`. The tail ends at
// its length or at the first carriage return, whichever comes first.
void split_command_tail(const uint8_t* tail, const char* program_name, CommandWords& words);
