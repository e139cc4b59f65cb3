#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/QuelvoDoc.h"
#include "python/CoreCall.h"

// The document behind a Python Field, driven step for step as quelvo-cli drives its own: the
// dialogs answered with the step's arguments, the file dialog with its file, the seed and the
// clock as --seed and --frozen-clock set them.
//
// A step that changes the document runs on a copy and the copy replaces the document only when
// the step ended without a message and was not cancelled: a step that raises leaves the
// document exactly as it was.
class CFieldDocument {
 public:
  CFieldDocument(std::optional<std::uint32_t> seed, bool frozenClock)
      : m_seed(seed), m_bFrozenClock(frozenClock) {}

  void Generate(const std::string& count, const std::optional<std::string>& width,
                const std::optional<std::string>& height);
  void Add(const std::string& x, const std::string& y);
  void Move(int index, const std::string& dx, const std::string& dy);
  void Clear();
  void ImportTable(const std::string& path);
  void ExportTable(const std::string& path);
  void Mst();
  void RandomSearch(const std::string& iterations, const std::string& candidates);
  void A1(const std::optional<std::string>& maxIterations,
          const std::optional<std::string>& factor);
  void Contour();
  void Fst();
  void Smt(int seconds);

  std::string Stats();
  std::string Json();
  void Render(const std::string& path, int width, int height);

  pybind11::object Points();
  float Width();
  float Height();
  // "mst", "steiner", "fst" or "smt": that network as a dictionary (see Networks.h), or None.
  pybind11::object Network(const std::string& kind);

  std::optional<std::uint32_t> Seed() const { return m_seed; }
  bool FrozenClock() const { return m_bFrozenClock; }

 private:
  CoreCallSettings Settings() const;
  // Runs `step` on a copy of the document and installs the copy when the step succeeded.
  // `step` returns false for a step that refused and changed nothing.
  void Change(CoreCallSettings settings, const std::function<bool(CQuelvoDoc&)>& step);
  // Runs a command of the menus on a copy, with its dialog answered.
  void Command(UINT id, CoreCallSettings settings);

  CQuelvoDoc m_doc;
  std::optional<std::uint32_t> m_seed;
  bool m_bFrozenClock;
};
