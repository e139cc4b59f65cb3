#include "framework/CmdTarget.h"

#include <new>

#include "framework/Progress.h"
#include "framework/Services.h"

CCmdUI CCommandRouter::Query(UINT id) const {
  CCmdUI ui(id);
  for (CCmdTarget* target : m_chain) {
    if (target && target->OnUpdateCmdUI(id, ui)) return ui;
  }
  ui.Enable(false);
  return ui;
}

bool CCommandRouter::Execute(UINT id) const {
  if (!Query(id).m_bEnabled) return false;
  for (CCmdTarget* target : m_chain) {
    if (!target) continue;
    try {
      if (target->OnCmdMsg(id)) return true;
    } catch (const std::bad_alloc&) {
      fw::ReportOutOfMemory();
      return true;
    } catch (const CComputationCancelled&) {
      throw;  // the work runner's to answer
    } catch (...) {
      // No failure leaves a command: it ends here with a message, like running out of memory.
      fw::ReportCommandFailure();
      return true;
    }
  }
  return false;
}
