/*
 * Copies the tail into the caller's structure and cuts it into words there, so argv points into
 * that structure's own text and stays valid only as long as it does.
 */
#include "command_tail.h"

namespace {

const char kCarriageReturn = '\r';

bool is_separator(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

void split_command_tail(const uint8_t* tail, const char* program_name, CommandWords& words) {
    uint16_t length = tail[0];
    if (length > kCommandTailCapacity - 1) length = kCommandTailCapacity - 1;
    uint16_t used = 0;
    while (used < length && static_cast<char>(tail[1 + used]) != kCarriageReturn) {
        words.text[used] = static_cast<char>(tail[1 + used]);
        ++used;
    }
    words.text[used] = 0;

    words.argc = 0;
    words.argv[words.argc++] = program_name;
    uint16_t at = 0;
    while (at < used) {
        while (at < used && is_separator(words.text[at])) words.text[at++] = 0;
        if (at == used) break;
        // argc already counts the program name, so words fill slots 1 to 64 and slot 65 stays free
        // for the null.
        if (words.argc <= kMaxCommandWords) words.argv[words.argc++] = &words.text[at];
        while (at < used && !is_separator(words.text[at])) ++at;
    }
    words.argv[words.argc] = nullptr;
}
