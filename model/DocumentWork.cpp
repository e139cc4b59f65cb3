#include "model/DocumentWork.h"

#include <array>
#include <memory>

#include "framework/WorkRunner.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"

namespace {

struct WorkTitle {
  UINT id;
  const char* title;
};

constexpr std::array<WorkTitle, 7> kWorkTitles{{
    {ID_SOLVE_MST, "Resolviendo MST..."},
    {ID_SOLVE_RANDOM_STEINER, "Resolviendo Steiner aleatorio..."},
    {ID_SOLVE_STEINER_A1, "Resolviendo Steiner A1..."},
    {ID_SOLVE_CONTOUR, "Resolviendo contorno..."},
    {ID_IMPORT_POINTS, "Importando puntos..."},
    {ID_SOLVE_STEINER_FST, "Resolviendo Steiner FST..."},
    {ID_SOLVE_STEINER_OPTIMAL, "Resolviendo Steiner óptimo..."},
}};

class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : m_flag(flag) { m_flag = true; }
  ~RunningFlag() { m_flag = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& m_flag;
};

}  // namespace

const char* CDocumentWork::TitleOf(UINT id) {
  for (const WorkTitle& w : kWorkTitles) {
    if (w.id == id) return w.title;
  }
  return nullptr;
}

bool CDocumentWork::DispatchCommand(UINT id) {
  const char* title = TitleOf(id);
  if (!title) return false;
  RunOnCopy(title, [id](CQuelvoDoc& copy) { copy.OnCmdMsg(id); });
  return true;
}

bool CDocumentWork::RunOnCopy(const char* title, const std::function<void(CQuelvoDoc&)>& command) {
  // The window accepts no command while one computes; one that slips through does nothing.
  if (m_bRunning) return false;
  auto copy = std::make_unique<CQuelvoDoc>();
  copy->CopyDataFrom(m_doc);
  // The copy computes on the runner's thread: it starts no background solve of its own, and the
  // document's follows the points it takes back.
  copy->SetOptimumFollows(false);
  bool completed = false;
  {
    const RunningFlag running(m_bRunning);
    completed = fw::WorkRunner().Run(title, [&copy, &command] { command(*copy); });
  }
  if (!completed) return false;
  m_doc.TakeDataFrom(*copy);
  // The copy has no views: each notification it raised reaches the document's views now.
  for (long k = 0; k < copy->UpdateCount(); ++k) m_doc.UpdateAllViews(nullptr);
  return true;
}
