#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geometry/Types.h"

// How a table writes its coordinates: the exported table's six decimals ("%f"), or, for the
// document's own file, the shortest decimal that reads back as the same 32-bit float (an
// exponent where that is shorter), so a saved set opens again with exactly its points.
enum class ETableDigits { kSixDecimals, kExact };

// The point table text file: "NUMERO DE PUNTOS", the count, "PUNTOS", then one "x   y" line
// per point, CR LF line ends, the point as decimal separator.
std::string FormatPointTable(const FPOINT* points, int count,
                             ETableDigits digits = ETableDigits::kSixDecimals);

// The first of the `count` points with a coordinate that is not finite, or -1.
int FirstNonFinitePoint(const FPOINT* points, int count);

// How many of the `count` points a written table `text` does not give back bit for bit.
int CountPointsChangedByTable(std::string_view text, const FPOINT* points, int count);

// Reads and checks a whole table. Returns the points, or a message (Spanish) that says what is
// wrong and on which line.
//
// The reader is tolerant in the way the C library's text-mode stream functions are: line 1 is
// discarded (at most 254 characters of it), the count follows the conventions of "%i"
// (optional sign, decimal, 0x hexadecimal or leading-0 octal), the rest of its line and line 3
// are discarded (at most 254 characters each), then each point is two numbers with the
// conventions of "%f" followed by the rest of its line (at most 254 characters). White space,
// line ends included, may come before any number; CR LF and bare LF both end a line.
// Refused: a missing, non-numeric or negative count, a count over 32768, fewer points than the
// count, and a coordinate that is not a number or not finite as a 32-bit float.
std::variant<std::vector<FPOINT>, std::string> ParsePointTable(std::string_view text);

// Reads and checks a table from an open stream as ParsePointTable does, taking from the stream
// only as much as the table needs; a stream that fails (rather than ends) shows in its error
// indicator, for the caller to ask.
std::variant<std::vector<FPOINT>, std::string> ReadPointTable(std::FILE* file);

inline constexpr const char* kMsgExportOpen = "No se pudo abrir el fichero para exportar";
inline constexpr const char* kMsgImportOpen = "No se pudo abrir el fichero para importar";
inline constexpr const char* kMsgExportWrite = "No se pudo escribir el fichero exportado";
// The notice of an export whose six decimals do not hold every point.
std::string MsgExportRounded(int changed, int count);

// What a command that writes or reads a table says when the file fails it, in the words of that
// command: the table commands' own, or those of the document's file commands.
struct TableFileMessages {
  const char* openFailed;
  const char* writeFailed;  // unused by a command that reads
};
inline constexpr TableFileMessages kExportMessages{kMsgExportOpen, kMsgExportWrite};
inline constexpr TableFileMessages kImportMessages{kMsgImportOpen, nullptr};
