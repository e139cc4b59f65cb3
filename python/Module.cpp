// The compiled part of the Python package quelvo. The package's own files (quelvo/*.py) check
// the arguments, turn the dictionaries into result objects and carry the documentation; what is
// here is bound as it stands.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "framework/Memory.h"
#include "framework/Services.h"
#include "geometry/Types.h"
#include "python/CoreCall.h"
#include "python/FieldDocument.h"
#include "python/PointSolves.h"

namespace py = pybind11;

PYBIND11_MODULE(_quelvo, m) {
  m.doc() = "quelvo's core: the document and its solvers (use the package quelvo)";
  m.attr("MAX_POINTS") = kMaxNodes;
  m.attr("VERSION") = fw::kAppVersion;

  m.def("mst", &SolveMst, py::arg("points"));
  m.def("fst_network", &SolveFstNetwork, py::arg("points"));
  m.def("steiner_minimal_tree", &SolveSteinerMinimalTree, py::arg("points"), py::arg("seconds"),
        py::arg("threads") = 0);
  m.def("core_seconds", &CoreSeconds, py::arg("kind"), py::arg("points"), py::arg("repeats"));
  // Tests: the memory the solvers' reservations see (None: the system's again).
  m.def(
      "set_available_memory_for_testing",
      [](std::optional<std::uint64_t> bytes) {
        ReadInCore([bytes] { fw::SetAvailableMemoryForTesting(bytes); });
      },
      py::arg("bytes"));

  py::class_<CFieldDocument>(m, "Document")
      .def(py::init<std::optional<std::uint32_t>, bool>(), py::arg("seed"), py::arg("frozen_clock"))
      .def_property_readonly("seed", &CFieldDocument::Seed)
      .def_property_readonly("frozen_clock", &CFieldDocument::FrozenClock)
      .def("generate", &CFieldDocument::Generate)
      .def("add", &CFieldDocument::Add)
      .def("move", &CFieldDocument::Move)
      .def("clear", &CFieldDocument::Clear)
      .def("import_table", &CFieldDocument::ImportTable)
      .def("export_table", &CFieldDocument::ExportTable)
      .def("mst", &CFieldDocument::Mst)
      .def("random_search", &CFieldDocument::RandomSearch)
      .def("a1", &CFieldDocument::A1)
      .def("contour", &CFieldDocument::Contour)
      .def("fst", &CFieldDocument::Fst)
      .def("smt", &CFieldDocument::Smt)
      .def("stats", &CFieldDocument::Stats)
      .def("to_json", &CFieldDocument::Json)
      .def("render", &CFieldDocument::Render)
      .def("points", &CFieldDocument::Points)
      .def("width", &CFieldDocument::Width)
      .def("height", &CFieldDocument::Height)
      .def("network", &CFieldDocument::Network);
}
