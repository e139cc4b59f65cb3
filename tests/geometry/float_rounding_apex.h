#pragma once

#include "geometry/Types.h"

// The apex of the equilateral triangle over pq on the far side, rounded to float in two
// neighbouring statements: the shape of code the compiler guard in CMakeLists.txt protects.
FPOINT FartherApexRoundedTwice(FPOINT p, FPOINT q);
