#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/Types.h"

// Nodes that stand at a few places: the candidate table then holds a few lengths, one for each
// pair of places, and the length of a pair (a, b) is a function of the places of a and b. The
// lengths are numbered as classes in rising order, so that comparing two classes compares their
// lengths.
class CPlaceClasses {
 public:
  // The most places a set may have here: their pairs give at most 29 classes.
  static constexpr int kMostPlaces = 8;

  // The places of `count` finite nodes; nothing for a node that is not finite or for more than
  // kMostPlaces places. Nodes with equal coordinates share a place (their lengths to every node
  // are equal, a zero of either sign included).
  static std::optional<CPlaceClasses> Find(const FPOINT* nodes, int count);

  int Places() const { return static_cast<int>(m_members.size()); }
  int Classes() const { return static_cast<int>(m_length.size()); }
  float Length(int c) const { return m_length[c]; }
  std::uint8_t Class(int placeA, int placeB) const { return m_class[placeA][placeB]; }
  // How often the place changes from one node to the next in the numbering.
  int PlaceChanges() const;
  // The nodes at a place, in rising order.
  const std::vector<int>& Members(int place) const { return m_members[place]; }
  // The pairs of places (a <= b) whose length is of class c.
  const std::vector<std::pair<int, int>>& PairsOf(int c) const { return m_pairs[c]; }

  // The classes of the candidate table of the nodes in (i, j) order: (count - 1) count / 2
  // entries, its rows shared out over up to `threads` threads.
  void FillTable(std::uint8_t* out, int threads = 1) const;

 private:
  std::vector<int> m_place;  // per node
  std::vector<std::vector<int>> m_members;
  std::vector<float> m_length;  // per class, rising
  std::uint8_t m_class[kMostPlaces][kMostPlaces] = {};
  std::vector<std::vector<std::pair<int, int>>> m_pairs;
};
