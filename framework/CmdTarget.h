#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "framework/Types.h"

// State of one command as its update handler leaves it: enabled, checked.
class CCmdUI {
 public:
  explicit CCmdUI(UINT id) : m_nID(id) {}
  void Enable(bool on = true) { m_bEnabled = on; }
  void SetCheck(int check = 1) { m_nCheck = check; }

  UINT m_nID;
  bool m_bEnabled = true;
  int m_nCheck = 0;
};

// Something that may handle commands: the view, the document, the frame, the application.
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // Runs the handler of `id` and returns true, or returns false when this target has none.
  virtual bool OnCmdMsg(UINT id) { return DispatchCommand(id); }
  // Lets the update handler of `id` fill `ui`; returns false when this target has no handler.
  virtual bool OnUpdateCmdUI(UINT id, CCmdUI& ui) { return DispatchUpdate(id, ui); }

 protected:
  virtual bool DispatchCommand(UINT) { return false; }
  virtual bool DispatchUpdate(UINT, CCmdUI&) { return false; }
};

// One row of a command map: the command, its handler and its optional update handler.
template <class T>
struct CommandEntry {
  UINT id;
  void (T::*handler)();
  void (T::*update)(CCmdUI*);
};

template <class T>
bool RunCommandMap(T& target, std::span<const CommandEntry<T>> map, UINT id) {
  for (const auto& e : map) {
    if (e.id == id && e.handler) {
      (target.*e.handler)();
      return true;
    }
  }
  return false;
}

template <class T>
bool RunUpdateMap(T& target, std::span<const CommandEntry<T>> map, UINT id, CCmdUI& ui) {
  for (const auto& e : map) {
    if (e.id == id && e.handler) {
      ui.Enable(true);
      if (e.update) (target.*e.update)(&ui);
      return true;
    }
  }
  return false;
}

// Offers a command to the targets in order (view, document, frame, application).
// A command that no target handles is disabled and does nothing.
class CCommandRouter {
 public:
  void SetChain(std::vector<CCmdTarget*> chain) { m_chain = std::move(chain); }
  // The command's state: disabled when no target handles it.
  CCmdUI Query(UINT id) const;
  // Runs the command if it is enabled; returns whether a handler ran.
  // A failed allocation in the handler is reported in a message box and the program goes on.
  bool Execute(UINT id) const;

 private:
  std::vector<CCmdTarget*> m_chain;
};
