#pragma once

#include "model/Types.h"
#include "solvers/Kruskal.h"
#include "solvers/SpanningOptions.h"

// What the fast path concluded.
enum class ECertificate {
  kCertified,         // the network is the table method's result, bit for bit
  kNotSpanning,       // the candidates did not give a spanning tree
  kEqualAtNode,       // a node holds two edges of equal length
  kPairNotLonger,     // some pair outside the tree is not longer than its bound
  kWorkCap,           // checking the pairs took too long
  kUnsupportedInput,  // a coordinate or a length that is not finite
};

// Fast path over `count` node positions: candidate edges from a Delaunay triangulation of the
// distinct locations plus a zero-length edge from every further copy of a location to the one
// before it, a Kruskal pass over them with the four-neighbour rule, then a certificate that the
// table method (every pair, its tie order, the same rule) gives exactly this network. Only a
// certified network is the result; otherwise `net` still holds the candidates' tree, whose
// longest edge bounds the pruned method when it spans (see FastMst.h).
//
// Why a certified network is the table method's. Call T the candidates' tree. The table method
// takes the entries in increasing length, ties in its own order, and refuses an entry when an
// end holds four neighbours or the entry closes a cycle. Suppose the two passes first differ at
// entry (a, b). (1) No two tree edges at a node are equal in length, so the order in which a
// node's edges are taken (its slot order) is the same in both whatever the tie order. (2) Every
// pair (a, b) outside T is longer than the longest edge on T's path from a to b, or than the
// fourth tree edge at a or at b. In the first case a and b are joined by shorter tree edges
// before (a, b) comes, so the table method refuses it as a cycle; in the second an end is full
// before it comes, so it is refused for the slots. So the table method takes no pair outside T;
// and every tree edge it meets finds its ends in different components (by induction, the
// components are those of the shorter tree edges) with a free slot (a node has at most four tree
// edges, all taken in the same order), so it takes every edge of T. Both passes take T's edges
// in increasing length, so the running total adds the same values in the same order and rounds
// alike, whatever order equal lengths at different nodes come in.
ECertificate CertifiedSpanningNetwork(const FPOINT* nodes, int count, CSpanningNetwork& net,
                                      const CSpanningOptions& options = {});
