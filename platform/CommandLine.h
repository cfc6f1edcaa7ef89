#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// Splits a command line into its arguments, the program's name first, the way cash registers
// write them: blanks and tabs separate arguments, a double quote starts or ends a quoted stretch
// in which blanks are ordinary characters, and the quotes themselves are dropped. Backslashes are
// always ordinary characters, so a quoted folder with a closing backslash ("C:\Kassa dir\") stays
// that folder; the usual Windows splitting would read its \" as a quote belonging to the text.
// An empty quoted stretch ("") on its own is an empty argument.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace kelvo
