/*
 * Numbers the distinct locations of the nodes and the distinct squared lengths between them, then
 * writes the pair table as one byte per pair. Find builds all the members in one pass or gives
 * nothing; the other methods only read them, so the parallel runs of FillTable share them and
 * write to separate stretches of the output.
 */
#include "spanning/PlaceClasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/Progress.h"
#include "spanning/EdgeTable.h"
#include "spanning/SideBySide.h"

std::optional<CPlaceClasses> CPlaceClasses::Find(const FPOINT* nodes, int count) {
  CPlaceClasses found;
  std::vector<FPOINT> at;
  found.m_place.resize(count);
  for (int i = 0; i < count; ++i) {
    const FPOINT& p = nodes[i];
    // A NaN coordinate equals nothing, itself included, so such a node would never match its own
    // place.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    int place = 0;
    while (place < static_cast<int>(at.size()) && !(at[place].x == p.x && at[place].y == p.y))
      ++place;
    if (place == static_cast<int>(at.size())) {
      // Tested before the push, so the ninth distinct location gives up and the fixed arrays of
      // kMostPlaces are never overrun.
      if (place == kMostPlaces) return std::nullopt;
      at.push_back(p);
      found.m_members.emplace_back();
    }
    found.m_place[i] = place;
    found.m_members[place].push_back(i);
  }
  // The lengths as the table stores them, then their classes.
  const int places = static_cast<int>(at.size());
  float length[kMostPlaces][kMostPlaces];
  for (int a = 0; a < places; ++a) {
    for (int b = 0; b < places; ++b)
      found.m_length.push_back(length[a][b] = static_cast<float>(SquaredDistance(at[a], at[b])));
  }
  std::sort(found.m_length.begin(), found.m_length.end());
  found.m_length.erase(std::unique(found.m_length.begin(), found.m_length.end()),
                       found.m_length.end());
  found.m_pairs.resize(found.m_length.size());
  for (int a = 0; a < places; ++a) {
    for (int b = 0; b < places; ++b) {
      // The search hits exactly, because length[a][b] is the very float that went into the sorted
      // list.
      const auto c = std::lower_bound(found.m_length.begin(), found.m_length.end(), length[a][b]) -
                     found.m_length.begin();
      found.m_class[a][b] = static_cast<std::uint8_t>(c);
      if (a <= b) found.m_pairs[c].emplace_back(a, b);
    }
  }
  return found;
}

int CPlaceClasses::PlaceChanges() const {
  int changes = 0;
  for (size_t i = 1; i < m_place.size(); ++i) changes += m_place[i] != m_place[i - 1];
  return changes;
}

void CPlaceClasses::FillTable(std::uint8_t* out, int threads) const {
  const int count = static_cast<int>(m_place.size());
  // Row a is the classes of a's place against the places of a + 1 onwards: a copy out of the
  // row of that place over all nodes.
  std::vector<std::vector<std::uint8_t>> against(Places(), std::vector<std::uint8_t>(count));
  for (int a = 0; a < Places(); ++a) {
    for (int b = 0; b < count; ++b) against[a][b] = m_class[a][m_place[b]];
  }
  // The rows shared out in runs of about as many entries each.
  const long long entries = EdgeCount(count);
  std::vector<int> firstRow = {0};
  long long start = 0;
  for (int a = 0; a + 1 < count; ++a) {
    // A new run opens once the rows so far hold their share: with 5 nodes and 2 threads, row 2
    // opens the second after 7 of 10 entries.
    if (start * threads >= entries * static_cast<long long>(firstRow.size())) firstRow.push_back(a);
    start += count - 1 - a;
  }
  // The last node has no row of its own; the max keeps the end at 0 when there are no nodes.
  firstRow.push_back(std::max(count - 1, 0));
  SideBySide(static_cast<int>(firstRow.size()) - 1, [&](int t) {
    // Entries before the run's first row: for row 2 of 5 nodes, 10 - 3 = 7.
    std::uint8_t* at = out + (static_cast<long long>(firstRow[t]) * count -
                              static_cast<long long>(firstRow[t]) * (firstRow[t] + 1) / 2);
    for (int a = firstRow[t]; a < firstRow[t + 1]; ++a) {
      if ((a & 255) == 0) fw::CheckCancel();
      const int row = count - 1 - a;
      std::memcpy(at, against[m_place[a]].data() + a + 1, row);
      at += row;
    }
  });
}
