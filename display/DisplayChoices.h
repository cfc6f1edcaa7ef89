#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

// The display identifiers the settings panel's display field offers; the field takes any other
// text typed as well.
//
// First, always and in this order, the Epson display on COM1 to COM10 ("Epson kompatibel comport
// 1" ...). Then, for each COM port the system has, by ascending number: "Epson kompatibel comport
// N" when N is above 10 (the ten are listed already), and the identifiers of the other command
// sets on that port ("CD5220 kompatibel comport N", "Logic Controls kompatibel comport N", "AEDEX
// kompatibel comport N").
std::vector<std::string> FixedDisplayChoices();
std::vector<std::string> PortDisplayChoices(const std::vector<int32_t>& existingPorts);

}  // namespace kelvo
