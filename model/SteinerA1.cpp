#include "model/SteinerA1.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "framework/Progress.h"
#include "framework/Services.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "spanning/Slots.h"

namespace {

bool SameBits(const FPOINT& a, const FPOINT& b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The last Fermat point (and gain) worked out at one place of the sweep, with the positions it
// came from. Both are functions of those positions alone, so while the positions keep their
// bits the stored values are the ones a new computation would give.
struct CTrial {
  FPOINT from[3];
  FPOINT at;
  double gain;
  bool known;
};

// The working values of one run that live outside the document.
struct A1Run {
  A1Run(CQuelvoDoc& d, int count) : doc(d), n(count) {
    // Without room for them every value is worked out anew.
    try {
      pairTrials.resize(6 * static_cast<size_t>(count));
      moves.resize(2 * static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      pairTrials.clear();
      moves.clear();
    }
  }

  CQuelvoDoc& doc;
  int n;
  float step = kStartStep;
  bool undone = false;
  std::vector<CTrial> pairTrials;  // six per node, by pair of slots
  std::vector<CTrial> moves;       // one per Steiner point

  void Visit(int k);
  double Trial(int k, int pair, int a, int b, FPOINT& at);
  void PairTrial(int k);
  void ChooseAmongPairs(int k, int count);
  void MoveSteinerPoint(int k);
  void Insert(int k, int slotA, int slotB, const FPOINT& at);
};

void A1Run::Visit(int k) {
  const int count = doc.m_pDegree[k];
  const bool steiner = k >= n;
  if (count == 2 && !steiner) {
    PairTrial(k);
  } else if (count == 3 && steiner) {
    MoveSteinerPoint(k);
  } else if ((count == 3 || count == 4) && !steiner) {
    ChooseAmongPairs(k, count);
  }
}

void A1Run::PairTrial(int k) {
  const int a = doc.m_pSteinerAdj[4 * k];
  const int b = doc.m_pSteinerAdj[4 * k + 1];
  FPOINT s;
  // A result that is not a number fails this test.
  if (Trial(k, 0, a, b, s) > 0.0) Insert(k, 0, 1, s);
}

// The Fermat point of k, a, b and the gain of a star there; `pair` names the slots of a and b.
double A1Run::Trial(int k, int pair, int a, int b, FPOINT& at) {
  if (pairTrials.empty()) {
    doc.FermatPoint(&at, k, a, b);
    return doc.SteinerGain(k, a, b, at.x, at.y);
  }
  CTrial& trial = pairTrials[6 * static_cast<size_t>(k) + pair];
  const FPOINT K = doc.NodePosition(k);
  const FPOINT A = doc.NodePosition(a);
  const FPOINT B = doc.NodePosition(b);
  if (trial.known && SameBits(trial.from[0], K) && SameBits(trial.from[1], A) &&
      SameBits(trial.from[2], B)) {
    at = trial.at;
    return trial.gain;
  }
  doc.FermatPoint(&at, k, a, b);
  const double gain = doc.SteinerGain(k, a, b, at.x, at.y);
  trial = {{K, A, B}, at, gain, true};
  return gain;
}

// Pairs of slots in the order they are tried: the first three for a node of three neighbours,
// all six for four.
constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
constexpr int kPairsOfThree[3] = {0, 1, 3};  // (0,1), (0,2), (1,2)

void A1Run::ChooseAmongPairs(int k, int count) {
  const int pairCount = count == 3 ? 3 : 6;
  int pairIndex[6];
  for (int p = 0; p < pairCount; ++p) pairIndex[p] = count == 3 ? kPairsOfThree[p] : p;

  FPOINT at[6];
  float value[6];
  for (int p = 0; p < pairCount; ++p) {
    const int a = doc.m_pSteinerAdj[4 * k + kPairs[pairIndex[p]][0]];
    const int b = doc.m_pSteinerAdj[4 * k + kPairs[pairIndex[p]][1]];
    const double g = Trial(k, pairIndex[p], a, b, at[p]);
    // Negative values and values that are not numbers become the sentinel.
    value[p] = g >= 0.0 ? static_cast<float>(g) : kNoPair;
  }

  int chosen = -1;
  if (count == 3) {
    // Exactly these comparisons: a tie for the smallest value between (0,1) and (0,2) falls
    // through to (1,2).
    if (value[0] < value[1] && value[0] < value[2]) {
      chosen = 0;
    } else if (value[1] < value[0] && value[1] < value[2]) {
      chosen = 1;
    } else {
      chosen = 2;
    }
  } else {
    // Only a value strictly below the five others; a shared smallest value chooses nothing.
    for (int p = 0; p < 6 && chosen < 0; ++p) {
      bool smallest = true;
      for (int q = 0; q < 6; ++q) smallest = smallest && (q == p || value[p] < value[q]);
      if (smallest) chosen = p;
    }
  }
  if (chosen < 0 || !(value[chosen] < kNoPair)) return;
  Insert(k, kPairs[pairIndex[chosen]][0], kPairs[pairIndex[chosen]][1], at[chosen]);
}

// Moves the point a fraction of the way toward the Fermat point of its neighbours and takes the
// move back when its star's sum of squares grew.
void A1Run::MoveSteinerPoint(int k) {
  const std::int16_t* slots = &doc.m_pSteinerAdj[4 * k];
  FPOINT f;
  if (moves.empty()) {
    doc.FermatPoint(&f, slots[0], slots[1], slots[2]);
  } else {
    CTrial& last = moves[static_cast<size_t>(k - n)];
    const FPOINT P = doc.NodePosition(slots[0]);
    const FPOINT Q = doc.NodePosition(slots[1]);
    const FPOINT R = doc.NodePosition(slots[2]);
    if (last.known && SameBits(last.from[0], P) && SameBits(last.from[1], Q) &&
        SameBits(last.from[2], R)) {
      f = last.at;
    } else {
      doc.FermatPoint(&f, slots[0], slots[1], slots[2]);
      last = {{P, Q, R}, f, 0.0, true};
    }
  }
  FPOINT& point = doc.m_pSteinerPoints[k - n];
  const FPOINT before = point;
  const float oldStar = doc.StarLength(k);
  point.x = static_cast<float>(point.x +
                               static_cast<double>(step) * (static_cast<double>(f.x) - point.x));
  point.y = static_cast<float>(point.y +
                               static_cast<double>(step) * (static_cast<double>(f.y) - point.y));
  // A comparison with a value that is not a number fails and keeps the move; but a move that
  // leaves the point without a position (a factor k above 1 lets d overflow, and infinity
  // times a zero step is no number) is taken back too.
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || doc.StarLength(k) > oldStar) {
    point = before;
    undone = true;
  }
}

// A new Steiner point at `at` takes over the edges from k to the neighbours in slots slotA <
// slotB, and is joined to k.
void A1Run::Insert(int k, int slotA, int slotB, const FPOINT& at) {
  std::int16_t* adj = doc.m_pSteinerAdj.get();
  std::int16_t* kSlots = &adj[4 * k];
  const std::int16_t a = kSlots[slotA];
  const std::int16_t b = kSlots[slotB];
  const auto node = static_cast<std::int16_t>(n + doc.m_nSteinerPoints);
  doc.m_pSteinerPoints[doc.m_nSteinerPoints] = at;

  const int count = doc.m_pDegree[k];
  std::int16_t rest[4] = {kNoNode, kNoNode, kNoNode, kNoNode};
  int kept = 0;
  for (int s = 0; s < count; ++s) {
    if (s != slotA && s != slotB) rest[kept++] = kSlots[s];
  }
  rest[kept++] = node;
  for (int s = 0; s < 4; ++s) kSlots[s] = rest[s];
  doc.m_pDegree[k] = static_cast<std::int8_t>(count - 1);

  std::int16_t* newSlots = &adj[4 * node];
  newSlots[0] = static_cast<std::int16_t>(k);
  newSlots[1] = a;
  newSlots[2] = b;
  newSlots[3] = kNoNode;
  doc.m_pDegree[node] = 3;

  for (const std::int16_t end : {a, b}) {
    std::int16_t* endSlots = &adj[4 * end];
    for (int s = 0; s < doc.m_pDegree[end]; ++s) {
      if (endSlots[s] == k) {
        endSlots[s] = node;
        break;
      }
    }
  }
  ++doc.m_nSteinerPoints;
}

}  // namespace

void CQuelvoDoc::OnSolveSteinerA1() {
  CSteinerA1Dlg dlg;
  dlg.m_nMaxIterations = m_nMaxIterations;
  dlg.m_fApproxFactor = m_fApproxFactor;
  if (dlg.DoModal() != IDOK) return;
  m_nMaxIterations = dlg.m_nMaxIterations;
  m_fApproxFactor = dlg.m_fApproxFactor;
  RunSteinerA1();
}

void CQuelvoDoc::RunSteinerA1() {
  if (!m_pMstAdj) {
    fw::AfxMessageBox(kMsgNoMst, kCaptionNoMst);
    return;
  }
  const int n = m_nPoints;
  if (n > kMaxA1Points) {
    fw::AfxMessageBox(kMsgTooManyPointsForA1, fw::kCaptionError);
    return;
  }
  FreeSteinerPoints();
  FreeSteinerAdjacency();
  FreeDegrees();
  // The arrays are filled only once all three exist, so a failure leaves none behind.
  try {
    auto adjacency = std::make_unique_for_overwrite<std::int16_t[]>(12 * static_cast<size_t>(n));
    auto degree = std::make_unique_for_overwrite<std::int8_t[]>(3 * static_cast<size_t>(n));
    auto points = std::make_unique_for_overwrite<FPOINT[]>(2 * static_cast<size_t>(n));
    m_pSteinerAdj = std::move(adjacency);
    m_pDegree = std::move(degree);
    m_pSteinerPoints = std::move(points);
  } catch (const std::bad_alloc&) {
    fw::ReportOutOfMemory();
    UpdateAllViews(nullptr);
    return;
  }

  for (int i = 0; i < n; ++i)
    m_pDegree[i] = static_cast<std::int8_t>(CountUsedSlots(&m_pMstAdj[4 * i]));
  for (int s = 0; s < 4 * n; ++s) m_pSteinerAdj[s] = m_pMstAdj[s];
  for (int s = 4 * n; s < 12 * n; ++s) m_pSteinerAdj[s] = kNoNode;

  m_nSteinerPoints = 0;
  m_nIterations = m_nMaxIterations;
  A1Run run(*this, n);
  float previous = kStartLength;
  for (int iteration = 1; m_nMaxIterations > 0; ++iteration) {
    fw::Checkpoint(iteration - 1, m_nMaxIterations, "iteraciones");
    // Points created during the sweep are visited from the next iteration on.
    const int snapshot = n + m_nSteinerPoints;
    for (int k = 0; k < snapshot; ++k) {
      run.Visit(k);
      if (m_nSteinerPoints >= 2 * n - 1) break;
    }

    SteinerNetworkLength();
    const float length = m_fSteinerLength;
    // Equal, or a comparison that fails because a value is not a number.
    if (!(length < previous) && !(length > previous)) {
      m_nIterations = iteration;
      break;
    }
    if (length > previous || run.undone) {
      run.step = run.step * m_fApproxFactor;
      run.undone = false;
    }
    if (run.step < kMinStep) run.step = kMinStep;
    previous = length;
    if (m_nSteinerPoints >= 2 * n - 1) break;
    if (iteration == m_nMaxIterations) break;
  }
  UpdateAllViews(nullptr);
}
