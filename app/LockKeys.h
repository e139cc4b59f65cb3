#pragma once

#include <optional>

struct LockKeyState {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

// Reads the lock keys from the X server of $DISPLAY; nothing where the state cannot be read
// (no X11 support built in, no server, another windowing system).
class CLockKeyReader {
 public:
  CLockKeyReader() = default;
  ~CLockKeyReader();
  CLockKeyReader(const CLockKeyReader&) = delete;
  CLockKeyReader& operator=(const CLockKeyReader&) = delete;

  // Connects to the X server; returns whether the state can be read.
  bool Open();
  std::optional<LockKeyState> Read();

 private:
  void* m_pDisplay = nullptr;
  unsigned long m_caps = 0, m_num = 0, m_scroll = 0;  // indicator atoms
};
