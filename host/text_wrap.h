// Plain text broken into lines at spaces, for a terminal narrower than the
// text: a word longer than a line is cut at the width.
#pragma once

#include <string>
#include <vector>

namespace host {

std::vector<std::string> wrap_words(const std::string& text, int width);

}  // namespace host
