#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/Types.h"

// The point table text file: "NUMERO DE PUNTOS", the count, "PUNTOS", then one "x   y" line
// per point, CR LF line ends, the point as decimal separator.
std::string FormatPointTable(const FPOINT* points, int count);

// Reads and checks a whole table. Returns the points, or a message (Spanish) that says what is
// wrong and on which line.
std::variant<std::vector<FPOINT>, std::string> ParsePointTable(std::string_view text);
