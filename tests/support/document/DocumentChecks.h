#pragma once

#include <string>
#include <vector>

class CQuelvoDoc;
class CQuelvoView;

// Which solver built the document's Steiner network: Steiner A1 gives every Steiner point exactly
// three neighbours, the random search does not.
enum class SteinerOrigin { kUnknown, kSteinerA1, kRandomSearch };

// Every broken invariant of the document, one line each; empty when it is consistent:
// slots -1 or a node index, each edge at both ends, used slots first, the networks spanning
// trees, the counts and lengths belonging to them, the contour closed inside its n + 1 entries,
// no working table left between commands.
std::vector<std::string> CheckDocument(const CQuelvoDoc& doc,
                                       SteinerOrigin origin = SteinerOrigin::kUnknown);

// Draws `view` (attached to `doc` and to a window) into a recording context and checks what
// it received: no coordinate that came from an invalid conversion, and, wherever the field
// mapping is usable, the frame, the markers and the edges (the FST network and the optimal tree
// among them) exactly where the mapping puts them.
std::vector<std::string> CheckDrawing(CQuelvoView& view, const CQuelvoDoc& doc);
