/*
 * Joins the arguments into one DOS command tail, lays it out in memory as DOS does, and has
 * split_command_tail cut it into words. Word boundaries therefore come from the tail, so one
 * argument holding a space can give two words.
 */
#include "host/dos_command_line.h"

#include <cstdint>

namespace host {

std::string dos_command_tail(const std::vector<std::string>& arguments) {
    std::string tail;
    for (const std::string& argument : arguments) tail += " " + argument;
    return tail;
}

bool dos_command_words(const std::vector<std::string>& arguments, const char* program_name,
                       CommandWords& words, std::string& problem) {
    const std::string tail = dos_command_tail(arguments);
    // This check must come before the copy: the buffer below has room for no longer tail.
    if (tail.size() > kMaxDosTailCharacters) {
        problem = "the DOS arguments make a command tail of " + std::to_string(tail.size()) +
                  " characters; DOS passes at most " + std::to_string(kMaxDosTailCharacters);
        return false;
    }
    // As in the program segment prefix: the length, the text, a carriage return.
    uint8_t prefix_tail[1 + kMaxDosTailCharacters + 1] = {};
    // For " /B /?" the length byte is 6, the text fills bytes 1 to 6 and the carriage return is
    // byte 7.
    prefix_tail[0] = static_cast<uint8_t>(tail.size());
    for (size_t i = 0; i < tail.size(); ++i) prefix_tail[1 + i] = static_cast<uint8_t>(tail[i]);
    prefix_tail[1 + tail.size()] = '\r';
    split_command_tail(prefix_tail, program_name, words);
    return true;
}

}  // namespace host
