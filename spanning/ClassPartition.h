#pragma once

#include <cstdint>

#include "spanning/PlaceClasses.h"
#include "spanning/ReplayStage.h"

// One partition step of the table's quicksort over [lo, hi] (six or more entries) of an array of
// length classes, which it leaves as the step leaves the contents, and the step as a stage of
// the replay takes it (see ClassSort.cpp). A long range has its scans' swaps shared out over up
// to `threads` threads; the step is the same for any number.
replay::CStepMarks PartitionClasses(std::uint8_t* classes, int lo, int hi,
                                    const CPlaceClasses& places, int threads);
