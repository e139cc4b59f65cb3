#include "steiner/exact/SteinerFst.h"

#include "steiner/exact/FstGenerator.h"

FstSet GenerateFsts(const std::vector<DPOINT>& points, const FstLimits& limits) {
  fst_generation::FstGenerator generator(points, limits);
  return generator.Run();
}
