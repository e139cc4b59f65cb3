#include "spanning/FastMst.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/Memory.h"
#include "spanning/ClassSort.h"
#include "spanning/DisjointSets.h"
#include "spanning/EdgeTable.h"
#include "spanning/EqualLengthOrder.h"
#include "spanning/PlaceClasses.h"
#include "spanning/ReplaySort.h"

void ReplayedSpanningNetwork(const FPOINT* nodes, int count, const CReplayOptions& options,
                             CSpanningNetwork& net) {
  net.Reset(count);
  if (count <= 1) return;
  const std::uint64_t table = kEdgeEntryBytes * static_cast<std::uint64_t>(EdgeCount(count));
  // A table of one length is walked, not held.
  if (!AllLengthsEqualZero(nodes, count))
    fw::ReserveMemory(table <= options.wholeTableBytes ? table : options.budgetBytes);
  CDisjointSets sets(count);
  ReplaySortedPrefix(nodes, count, std::numeric_limits<float>::infinity(), options,
                     [&](const float* length, const std::uint32_t* key, int run) {
                       KruskalOverTable(length, key, run, count, sets, net.Slots(), net);
                       return net.edges < count - 1;
                     });
}

namespace {

// Whether a Kruskal pass would refuse every entry of a length: each pair of places at that
// length has all its nodes in one component, so every such entry closes a cycle. Nodes only ever
// join, so a node once found in the component of its place's first node stays there and is not
// looked at again.
class CPlaceJoins {
 public:
  CPlaceJoins(const CPlaceClasses& places, CDisjointSets& sets)
      : m_places(places), m_sets(sets), m_joined(places.Places(), 1) {}

  bool AllJoined(float length) {
    int c = 0;
    while (m_places.Length(c) != length) ++c;
    for (const auto& [a, b] : m_places.PairsOf(c)) {
      if (!Whole(a) || !Whole(b)) return false;
      if (m_sets.Find(m_places.Members(a)[0]) != m_sets.Find(m_places.Members(b)[0])) return false;
    }
    return true;
  }

 private:
  bool Whole(int place) {
    const std::vector<int>& members = m_places.Members(place);
    const int root = m_sets.Find(members[0]);
    size_t& k = m_joined[place];
    while (k < members.size() && m_sets.Find(members[k]) == root) ++k;
    return k == members.size();
  }

  const CPlaceClasses& m_places;
  CDisjointSets& m_sets;
  std::vector<size_t> m_joined;  // per place: its members before this one are joined to the first
};

}  // namespace

void PlacedSpanningNetwork(const FPOINT* nodes, int count, const CPlaceClasses& places,
                           CSpanningNetwork& net) {
  net.Reset(count);
  if (count <= 1) return;
  fw::ReserveMemory(ClassSortBytes(count));
  CDisjointSets sets(count);
  CPlaceJoins joins(places, sets);
  ReplayByPlaceClasses(
      nodes, count, places, [&](float length) { return joins.AllJoined(length); },
      [&](const float* length, const std::uint32_t* key, int run) {
        KruskalOverTable(length, key, run, count, sets, net.Slots(), net);
        return net.edges < count - 1;
      });
}

namespace {

// Verdicts after which the replayed method can stand in for the table method: every length it
// orders is a finite float.
bool Replayable(ECertificate verdict) {
  return verdict != ECertificate::kUnsupportedInput;
}

ESpanningMethod Counted(const CSpanningOptions& options, ESpanningMethod way) {
  if (CSpanningCounters* counters = options.counters) {
    switch (way) {
      case ESpanningMethod::kFast:
        ++counters->fast;
        break;
      case ESpanningMethod::kReplayed:
        ++counters->replayed;
        break;
      case ESpanningMethod::kFull:
        ++counters->full;
        break;
    }
  }
  return way;
}

}  // namespace

ESpanningMethod SolveSpanningNetwork(const FPOINT* nodes, int count,
                                     const CSpanningOptions& options, CSpanningNetwork& net) {
  if (options.forceFull) return Counted(options, ESpanningMethod::kFull);
  // Points that all coincide: the fast path declines them and a replay would order the whole
  // table, but the order of equal lengths is known.
  if (AllLengthsEqualZero(nodes, count)) {
    ReplayedSpanningNetwork(nodes, count, options.replay, net);
    return Counted(options, ESpanningMethod::kReplayed);
  }
  // Points at a few places: the fast path declines their ties, and their ordering is found from
  // the classes of the lengths. Numbered in a few runs of places, the table's lengths come in few
  // runs (a row has at most one more than the numbering has changes of place), and the replay
  // takes them run by run with less memory; with too little memory for a class per entry, they
  // take the replay too.
  const std::uint64_t available = fw::AvailableMemory();
  if (options.placeClasses && count > 1 && ClassSortBytes(count) <= available - available / 10) {
    const std::optional<CPlaceClasses> places = CPlaceClasses::Find(nodes, count);
    if (places && static_cast<long long>(count) * (places->PlaceChanges() + 1) >
                      MostLengthRuns(EdgeCount(count))) {
      PlacedSpanningNetwork(nodes, count, *places, net);
      return Counted(options, ESpanningMethod::kReplayed);
    }
  }
  const ECertificate verdict = CertifiedSpanningNetwork(nodes, count, net, options);
  if (verdict == ECertificate::kCertified) return Counted(options, ESpanningMethod::kFast);
  if (Replayable(verdict)) {
    ReplayedSpanningNetwork(nodes, count, options.replay, net);
    return Counted(options, ESpanningMethod::kReplayed);
  }
  return Counted(options, ESpanningMethod::kFull);
}
