#pragma once

#include <functional>
#include <string>

namespace kelvo {

// Where an error that ended a piece of the program's work is shown: normally the standard error
// report, the error's text in code page 1252.
using ErrorReport = std::function<void(const std::string& text)>;

// Runs work; an exception that leaves it goes to report with its text ("Unknown error" when it
// has none we can read). When the report itself fails (out of memory, say) nothing more can be
// shown, and nothing leaves this function.
void RunReportingErrors(const ErrorReport& report, const std::function<void()>& work) noexcept;

}  // namespace kelvo
