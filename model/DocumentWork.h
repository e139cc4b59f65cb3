#pragma once

#include <functional>

#include "framework/CmdTarget.h"

class CQuelvoDoc;

// Runs the document's computing commands (MST, random search, Steiner A1, contour, import,
// FST network, optimum)
// through the framework's work runner: each command runs on a copy of the document, and the
// copy's data replace the document's in one step once the command has completed. A repaint
// meanwhile sees the document as it was, a cancelled or failed command leaves nothing behind,
// and a completed one leaves exactly what running it on the document itself would have left.
// It stands before the document in the command chain; the drag's re-solves do not pass here.
class CDocumentWork : public CCmdTarget {
 public:
  explicit CDocumentWork(CQuelvoDoc& doc) : m_doc(doc) {}

  // What the progress says is being computed, or null for a command that does not compute.
  static const char* TitleOf(UINT id);
  bool Running() const { return m_bRunning; }

  // Runs `command` on a copy of the document through the work runner and, when it completed,
  // gives the document the copy's data and the notifications the copy raised. Returns whether
  // it completed; false leaves the document as it was (also while another command runs).
  bool RunOnCopy(const char* title, const std::function<void(CQuelvoDoc&)>& command);

 protected:
  bool DispatchCommand(UINT id) override;

 private:
  CQuelvoDoc& m_doc;
  bool m_bRunning = false;
};
