// The DOS wildcard match: "*" any run of characters, "?" any one, ASCII
// letters in either case; every other byte, the dot included, stands for itself.
#pragma once
#include <string_view>

bool WildcardMatch(std::string_view pattern, std::string_view name);
