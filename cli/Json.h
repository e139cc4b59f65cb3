#pragma once

#include <string>

class CQuelvoDoc;

// The document as one line of JSON; every 32-bit float in its shortest exact form, a value
// that is not finite as null.
std::string DocumentJson(const CQuelvoDoc& doc);
