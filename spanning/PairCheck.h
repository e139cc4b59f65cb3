#pragma once

#include <utility>
#include <vector>

#include "geometry/Types.h"
#include "spanning/EdgeTable.h"
#include "spanning/SpanningOptions.h"

// An edge of a spanning tree with its squared length as the candidate table stores it.
struct CTreeEdge {
  int a;
  int b;
  float length;
};

// The nodes near a node, found by walking a Delaunay triangulation of the distinct locations.
// The locations within any distance of a location p are connected to p through Delaunay edges
// whose far ends come ever closer to p (on the way from a location to p, leaving its Voronoi cell
// enters a neighbour's cell, and that neighbour is strictly closer to p). So a walk that steps
// only to locations within reach finds every one of them. Cheap where few nodes are in reach.
class CDelaunayWalk {
 public:
  // `first` names each node's location by its first node, `nextCopy` chains the further nodes
  // at a location (-1 ends), `delaunay` joins first nodes of locations.
  CDelaunayWalk(const FPOINT* nodes, int count, const std::vector<int>& first,
                const std::vector<int>& nextCopy, const std::vector<std::pair<int, int>>& delaunay);

  enum class EWalk { kDone, kStopped, kCrowded };

  // Calls visit(b) for every node b whose SquaredDistance to node a is at most limit (and for
  // some a little farther), until visit returns false (kStopped). Gives up with kCrowded once
  // more than `maxLocations` locations are in reach, and with kStopped when the budget (a unit
  // per distance computed) runs out.
  template <class Visit>
  EWalk ForEachWithin(int a, double limit, int maxLocations, long long& budget, Visit& visit) {
    const FPOINT& centre = m_nodes[a];
    ++m_query;
    const int origin = m_first[a];
    m_seen[origin] = m_query;
    m_queue[0] = origin;
    int queued = 1;
    for (int head = 0; head < queued; ++head) {
      if (head >= maxLocations) return EWalk::kCrowded;
      const int location = m_queue[head];
      for (int b = location; b >= 0; b = m_nextCopy[b]) {
        if (!visit(b)) return EWalk::kStopped;
      }
      const int begin = m_start[location];
      const int end = m_start[location + 1];
      budget -= end - begin;
      // Without branches: whether a neighbour is new and near is a coin toss for the predictor.
      for (int k = begin; k < end; ++k) {
        const int next = m_neighbour[k];
        const bool fresh = m_seen[next] != m_query;
        m_seen[next] = m_query;
        const bool near = SquaredDistance(centre, m_nodes[next]) <= limit;
        m_queue[queued] = next;
        queued += static_cast<int>(fresh & near);
      }
      if (budget < 0) return EWalk::kStopped;
    }
    return EWalk::kDone;
  }

 private:
  const FPOINT* m_nodes;
  const std::vector<int>& m_first;
  const std::vector<int>& m_nextCopy;
  std::vector<int> m_start;  // Delaunay neighbours of location i: m_neighbour[m_start[i]...]
  std::vector<int> m_neighbour;
  std::vector<int> m_seen;  // query that last reached each location
  std::vector<int> m_queue;
  int m_query = 0;
};

enum class EPairCheck { kAllLonger, kPairNotLonger, kWorkCap };

// Checks that every pair (a, b) of nodes that is not a tree edge is longer than the longest
// tree edge on the tree path from a to b, or than `fourth[a]` or `fourth[b]` (a node's fourth
// tree edge, infinite with fewer). `tree` lists the edges of a spanning tree of `count` nodes in
// increasing length; `walk` covers the same nodes, and a search with more than `walkLocations`
// locations in reach goes to boxes over the merge order instead. Lengths are compared as the
// candidate table stores them. Gives up with kWorkCap once `budget` units of work are spent.
EPairCheck CheckPairsOutsideTree(const FPOINT* nodes, int count, const std::vector<CTreeEdge>& tree,
                                 const std::vector<float>& fourth, CDelaunayWalk& walk,
                                 int walkLocations, long long budget);
