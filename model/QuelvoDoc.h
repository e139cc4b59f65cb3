#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/DocView.h"
#include "geometry/SteinerTree.h"
#include "geometry/Types.h"
#include "model/LiveOptimum.h"
#include "model/PointTable.h"
#include "spanning/SpanningOptions.h"

// The one document: the point set, every solver's result and the solver settings.
//
// Every block is owned here; a null pointer means "not computed" and is the only validity
// test the readers use. The adjacency tables give each node four slots (node i owns slots
// 4i to 4i + 3), each edge stored at both ends, used slots first, -1 for empty.
//
// The modified flag follows the point set, the only thing a saved file holds: generating,
// clearing, adding, moving and importing points set it; the shell clears it on saving and
// opening. Solving changes no point and leaves it alone.
class CQuelvoDoc : public CDocument {
 public:
  CQuelvoDoc();
  ~CQuelvoDoc() override;
  CQuelvoDoc(const CQuelvoDoc&) = delete;
  CQuelvoDoc& operator=(const CQuelvoDoc&) = delete;

  // --- Data, in declaration order ---
  std::unique_ptr<FPOINT[]> m_pPoints;          // m_nPoints original points
  std::unique_ptr<FPOINT[]> m_pSteinerPoints;   // m_nSteinerPoints used; capacity set by its solver
  std::unique_ptr<float[]> m_pEdgeLength;       // squared length per candidate edge, during a solve
  std::unique_ptr<std::uint32_t[]> m_pEdgeKey;  // (first << 16) + second, parallel to lengths
  std::unique_ptr<std::int16_t[]> m_pMstAdj;    // 4 slots per original point
  std::unique_ptr<std::int16_t[]> m_pSteinerAdj;       // 4 slots per node of the Steiner network
  std::unique_ptr<std::int16_t[]> m_pLabel;            // component label per node, during a pass
  std::unique_ptr<std::int8_t[]> m_pDegree;            // used slots per Steiner-network node
  std::unique_ptr<std::int16_t[]> m_pContour;          // m_nContour + 1 point indices, closed
  std::unique_ptr<SteinerTree> m_pFstNetwork;          // greedy concatenation of small full trees
  std::unique_ptr<OptimalSteinerTree> m_pOptimalTree;  // the exact Steiner minimal tree
  int m_nPoints = 0;
  float m_fWidth = 1.0f;
  float m_fHeight = 1.0f;
  float m_fMstLength = 0.0f;
  float m_fSteinerLength = 0.0f;
  std::int16_t m_nNextLabel = 1;
  std::uint32_t m_dwCalcTime = 0;
  int m_nMaxIterations = 1;
  int m_nIterations = 1;
  int m_nSteinerPoints = 0;
  int m_nKept = 0;
  int m_nContour = 0;
  int m_nDegreeCount[5] = {0, 0, 0, 0, 0};
  float m_fApproxFactor = 0.8f;
  // How the MST and the random search solve their spanning networks; results never depend on it.
  CSpanningOptions m_spanningOptions;
  double m_dOptimalMstLength = 0.0;     // the spanning tree the optimum was measured against
  bool m_bOptimalKeptOnCancel = false;  // the optimal tree is the best one kept on a cancel
  // Time limit of the last exact solve asked for (the window's dialog, `smt`), 0 for none; the
  // solves that follow the edits keep it.
  int m_nOptimalSeconds = 60;
  // Cores the exact solve's full trees may use, 0 for every core; no result depends on it.
  int m_nOptimalThreads = 0;
  // The optimum is due for the current points: the tree drawn, if any, belongs to their
  // previous position while a solve in the background (or, with the layer hidden, none yet)
  // works out the new one.
  bool m_bOptimalStale = false;

  // --- Release operations: each tolerates a block that is already null ---
  void FreePoints();
  void FreeSteinerPoints();
  void FreeEdgeLengths();
  void FreeEdgeKeys();
  void FreeMstAdjacency();
  void FreeLabels();
  void FreeSteinerAdjacency();
  void FreeDegrees();
  void FreeContour();
  void FreeFstNetwork();
  void FreeOptimalTree();
  void ClearMst();
  // Everything that belongs to the point set: what generating, clearing and importing release.
  void ReleasePointSet();

  // --- Whole-document copies, for a command that computes on a copy off the window's thread ---
  // Every block (the part its count says is in use) and every field of `source`, and whether
  // it is modified. The working tables of a pass hold nothing between commands and are not
  // copied. A new block or field belongs in both operations.
  void CopyDataFrom(const CQuelvoDoc& source);
  // Every block and field of `source` in one step; `source` is left without blocks. The point
  // set's serial is taken too, so it has moved on exactly when the command released the points.
  void TakeDataFrom(CQuelvoDoc& source);

  // --- Commands ---
  void OnGeneratePoints();
  void OnExportPoints();
  void OnSolveMst();
  void OnImportPoints();
  void OnSolveRandomSteiner();
  void OnSolveContour();
  void OnSolveSteinerA1();
  void OnClearPoints();
  // The FST network: "Resolver Steiner FST", quelvo-cli's step fst, and the re-solve after every
  // edit while the network exists.
  void OnSolveFstNetwork();
  // "Resolver Steiner óptimo...": asks the time limit, then SolveOptimalSteiner.
  void OnSolveSteinerOptimal();
  // The exact Steiner minimal tree, within `seconds` (0: no limit); stopped by the limit it keeps
  // the best tree found with its proven lower bound, not marked optimal. Run by the window, both
  // answer Cancelar and report how far they have come; a cancelled optimum keeps the best tree
  // found so far, not proven optimal, only when the user says so.
  void SolveOptimalSteiner(int seconds);
  // Once the optimum exists, every edit of the points (a click, a drag step, an import) solves
  // it again in the background with the same limit, the last solve cancelled; meanwhile the
  // previous tree stays, marked stale, and the new one replaces it in one step. The view tells
  // whether the optimum's layer is shown: hidden, no solve starts, and shown again, a stale
  // optimum is solved for the points as they are.
  void SetOptimumFollows(bool follows);
  bool OptimumBeingSolved() const;
  // Whether each background solve starts from the tree of the one before (the same optimum).
  void SetOptimumReuse(bool reuse) { m_liveOptimum.SetReuse(reuse); }

  // --- Point sources ---
  void GeneratePoints(int count);
  void AddPoint(float x, float y);
  void MovePoint(int index, float dx, float dy);
  // The view calls this at every press of the left button: a drag is the MovePoint calls
  // between two presses, and a Steiner network that cannot follow the edits (no MST) says so
  // once per drag, not at every movement.
  void BeginPointDrag();
  // Writes the point table to `path` with `digits`; shows the open or write message of
  // `messages` and returns false when the file cannot be opened or written whole. A written
  // table that does not give every point back bit for bit says so in a notice.
  bool ExportPointsTo(const std::string& path, const TableFileMessages& messages = kExportMessages,
                      ETableDigits digits = ETableDigits::kSixDecimals);
  // Reads and checks the table at `path`, then replaces the point set by it; on any failure
  // shows a message (the open message of `messages` when the file does not open) and changes
  // nothing. Returns whether the points were replaced.
  bool ImportPointsFrom(const std::string& path,
                        const TableFileMessages& messages = kImportMessages);

  // --- Candidate edges, ordering and component labels ---
  void BuildMstEdges();
  void SortEdges(int count);
  void QuickSortEdges(int lo, int hi);
  void InsertionSortEdges(int lo, int hi);
  void SwapEdges(int a, int b);
  int JoinComponents(int i, int j, int count);
  float KruskalPass(int nodes, std::int16_t* adjacency, std::int8_t* degree);

  // --- Minimum spanning network ---
  void BuildMstAdjacency();
  void CountDegrees();

  // --- Random Steiner search ---
  void ScatterCandidates();
  void BuildCombinedEdges();
  void BuildSteinerAdjacency();
  void KeepDegree3Candidates();

  // --- Fermat-point geometry ---
  FPOINT* FermatPoint(FPOINT* result, int p, int q, int r);
  double SteinerGain(int k, int a, int b, float x, float y);
  float StarLength(int k);
  void SteinerNetworkLength();

  // --- Steiner A1 ---
  void RunSteinerA1();

  // --- Convex contour ---
  int FindTopPoint();
  double DirectionAngle(int from, int to);
  void ComputeTurnAngles(int v, float* angles, float previous);
  int SelectContourPoint(int v, const float* angles);

  // Position of a node of the shared index space: original points first, then Steiner points.
  const FPOINT& NodePosition(int node) const {
    return node < m_nPoints ? m_pPoints[node] : m_pSteinerPoints[node - m_nPoints];
  }

  // Changes whenever the point block is released, so a holder of a point index can tell a set
  // that was replaced (even by equal points) from one that was only edited.
  std::uint32_t PointSetSerial() const { return m_nPointSetSerial; }

  bool OnNewDocument() override;

 protected:
  bool DispatchCommand(UINT id) override;
  bool DispatchUpdate(UINT id, CCmdUI& ui) override;

 private:
  // The fields (every member that is not a block) of CopyDataFrom and TakeDataFrom.
  void CopyFieldsFrom(const CQuelvoDoc& source);
  // After an edit of the points: an optimum that exists becomes stale and is solved anew.
  void OptimumFollowsEdit();
  // Starts the background solve of a stale optimum, unless one runs or the layer is hidden.
  void FollowOptimum();
  void InstallLiveOptimum(SmtResult& result);

  // Steiner A1 refused during the current drag; cleared by BeginPointDrag.
  bool m_bSteinerRefusedInDrag = false;
  std::uint32_t m_nPointSetSerial = 0;
  // The document's own background solve; a copy a command computes on starts none.
  CLiveOptimum m_liveOptimum;
};

inline constexpr const char* kMsgKeepBestTree =
    "Cálculo cancelado. ¿Conservar el mejor árbol encontrado hasta ahora (sin demostrar que es "
    "óptimo)?";
inline constexpr const char* kMsgNoPointsForSmt =
    "No hay puntos: genere, importe o introduzca puntos antes de buscar el árbol óptimo.";
inline constexpr const char* kMsgTooManyPointsToAdd =
    "No se pueden añadir más puntos: el máximo es 32768.";
