#pragma once

#include "geometry/Types.h"
#include "spanning/Kruskal.h"
#include "spanning/SpanningOptions.h"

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
// certified network is the result; otherwise `net` still holds the candidates' tree.
//
// Why a certified network is the table method's. Call T the candidates' tree. The table method
// takes the entries in increasing length, ties in its own order, and refuses an entry when an
// end holds four neighbours or the entry closes a cycle. The certificate holds two facts:
// (1) no two tree edges at a node are equal in length; (2) every pair (a, b) outside T is longer
// than the longest edge on T's path from a to b, or than the fourth tree edge at a or at b.
// By induction over the table, the entries taken so far are the edges of T met so far. A pair
// outside T comes after all the edges of T that (2) names, as they are shorter: either they
// join a and b, and it closes a cycle, or they fill an end's four slots; so it is refused. An
// edge of T finds its ends in different components (only edges of T are taken) and a free slot
// at each (a node has at most four tree edges), so it is taken. By (1) each node's edges come in
// the same order in both passes, whatever the tie order, so every slot holds the same neighbour.
// Both passes take T's edges in increasing length, so the running total adds the same values in
// the same order and rounds alike, whatever order equal lengths at different nodes come in.
ECertificate CertifiedSpanningNetwork(const FPOINT* nodes, int count, CSpanningNetwork& net,
                                      const CSpanningOptions& options = {});
