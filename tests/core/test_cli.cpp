#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Json.h"
#include "cli/Runner.h"
#include "cli/Steps.h"
#include "model/QuelvoDoc.h"

namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun RunSteps(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

const std::vector<std::string> kTriangle = {
    "--frozen-clock", "add", "0", "0", "add", "3", "0", "add", "0", "4", "mst"};

std::vector<std::string> Triangle(std::initializer_list<std::string> more) {
  std::vector<std::string> args = kTriangle;
  args.insert(args.end(), more);
  return args;
}

TEST(Cli, StatsOfTheRightTriangle) {
  const CliRun run = RunSteps(Triangle({"stats"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Longitud total MST= 7.000000  Tiempo calculo= 0.000000\n"
            "Puntos originales= 3\n"
            " -- Estadisticas MST --\n"
            "Puntos 1c= 2 - 66.7%\n"
            "Puntos 2c= 1 - 33.3%\n"
            "Puntos 3c= 0 - 0.0%\n"
            "Puntos 4c= 0 - 0.0%\n");
}

TEST(Cli, JsonOfTheRightTriangleAndOfAFreshDocument) {
  const CliRun run = RunSteps(Triangle({"json"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "{\"width\":1,\"height\":1,\"points\":[[0,0],[3,0],[0,4]],"
            "\"mst\":{\"adj\":[[1,2,-1,-1],[0,-1,-1,-1],[0,-1,-1,-1]],\"length\":7,"
            "\"degree_count\":[0,2,1,0,0],\"time_ms\":0},"
            "\"steiner\":null,\"contour\":null,\"iterations\":1,\"max_iterations\":1,"
            "\"approx_factor\":0.8,\"steiner_points\":0,\"smt\":null}\n");
  const CliRun fresh = RunSteps({"json"});
  EXPECT_EQ(fresh.out,
            "{\"width\":1,\"height\":1,\"points\":[],\"mst\":null,\"steiner\":null,"
            "\"contour\":null,\"iterations\":1,\"max_iterations\":1,\"approx_factor\":0.8,"
            "\"steiner_points\":0,\"smt\":null}\n");
}

// Floats in their shortest exact form, values that are not finite as null, the Steiner part
// over original and Steiner nodes, the contour's closing entry.
TEST(Cli, JsonFloatsSteinerAndContour) {
  CQuelvoDoc doc;
  doc.m_fWidth = 0.1f;
  doc.m_fHeight = std::numeric_limits<float>::max();
  doc.m_nPoints = 2;
  doc.m_pPoints = std::make_unique<FPOINT[]>(2);
  doc.m_pPoints[0] = {1e-45f, std::numeric_limits<float>::infinity()};
  doc.m_pPoints[1] = {std::nanf(""), -2.5f};
  doc.m_nSteinerPoints = 1;
  doc.m_pSteinerPoints = std::make_unique<FPOINT[]>(4);
  doc.m_pSteinerPoints[0] = {0.3f, 1.0f / 3};
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(12);
  for (int s = 0; s < 12; ++s) doc.m_pSteinerAdj[s] = -1;
  doc.m_pSteinerAdj[0] = 2;
  doc.m_pSteinerAdj[4] = 2;
  doc.m_pSteinerAdj[8] = 0;
  doc.m_pSteinerAdj[9] = 1;
  doc.m_fSteinerLength = -std::numeric_limits<float>::infinity();
  doc.m_nContour = 2;
  doc.m_pContour = std::make_unique<std::int16_t[]>(3);
  doc.m_pContour[0] = 0;
  doc.m_pContour[1] = 1;
  doc.m_pContour[2] = 0;
  doc.m_nIterations = 4;
  doc.m_nMaxIterations = 20;
  doc.m_fApproxFactor = 0.7f;
  EXPECT_EQ(DocumentJson(doc),
            "{\"width\":0.1,\"height\":3.4028235e+38,\"points\":[[1e-45,null],[null,-2.5]],"
            "\"mst\":null,\"steiner\":{\"points\":[[0.3,0.33333334]],"
            "\"adj\":[[2,-1,-1,-1],[2,-1,-1,-1],[0,1,-1,-1]],\"length\":null},"
            "\"contour\":[0,1,0],\"iterations\":4,\"max_iterations\":20,"
            "\"approx_factor\":0.7,\"steiner_points\":1,\"smt\":null}");
}

struct ExitCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string errStart;  // what standard error starts with
  std::string out;       // standard output in full
};

TEST(Cli, ExitStatuses) {
  const std::vector<ExitCase> cases = {
      {"no steps", {}, 0, "", ""},
      {"unknown step, nothing runs",
       {"stats", "solve"},
       2,
       "quelvo-cli: paso desconocido: solve",
       ""},
      {"unknown option", {"--fast", "stats"}, 2, "quelvo-cli: opción desconocida: --fast", ""},
      {"missing argument", {"add", "1"}, 2, "quelvo-cli: faltan argumentos para el paso add", ""},
      {"argument that is no number",
       {"stats", "add", "1", "x"},
       2,
       "quelvo-cli: argumento no válido para el paso add: x",
       ""},
      {"infinite coordinate",
       {"add", "inf", "0"},
       2,
       "quelvo-cli: argumento no válido para el paso add: inf",
       ""},
      {"negative seed", {"--seed", "-1", "stats"}, 2, "quelvo-cli: semilla no válida: -1", ""},
      {"seed past 32 bits",
       {"--seed", "4294967296"},
       2,
       "quelvo-cli: semilla no válida: 4294967296",
       ""},
      {"seed without a value", {"--seed"}, 2, "quelvo-cli: --seed necesita un número", ""},
      {"largest seed", {"--seed", "4294967295"}, 0, "", ""},
      // A value the dialog refuses: its message as "caption: text", the steps go on.
      {"dialog range refused",
       {"generate", "0", "1", "1", "add", "0.5", "0.5", "stats"},
       1,
       "quelvo: Introduzca un número entero entre 1 y 10000.\n",
       "Longitud total MST= 0.000000  Tiempo calculo= 0.000000\nPuntos originales= 1\n"},
      {"dialog count that is no integer",
       {"generate", "1.5", "1", "1", "stats"},
       1,
       "quelvo: Introduzca un número entero.\n",
       "Longitud total MST= 0.000000  Tiempo calculo= 0.000000\nPuntos originales= 0\n"},
      {"move without such a point",
       {"move", "0", "1", "1"},
       1,
       "quelvo-cli: move: no hay ningún punto 0",
       ""},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = RunSteps(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << run.err;
    if (c.errStart.empty()) {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(run.out, c.out);
  }
}

// Results that cannot be written out are a failure, not a success.
TEST(Cli, OutputThatCannotBeWrittenFails) {
  std::ostringstream out;
  std::ostringstream err;
  out.setstate(std::ios::badbit);
  EXPECT_EQ(RunCli(Triangle({"json"}), out, err), 1);
  EXPECT_EQ(err.str(), "quelvo-cli: no se pudo escribir la salida\n");
}

TEST(Cli, DialogArgumentsKeepTheirText) {
  std::string error;
  auto program =
      ParseCommandLine({"--seed", "7", "generate", " 12 ", "x", ".5", "a1", "-3", "1e0"}, error);
  ASSERT_TRUE(program) << error;
  EXPECT_EQ(program->seed, 7u);
  ASSERT_EQ(program->steps.size(), 2u);
  EXPECT_EQ(program->steps[0].args, (std::vector<std::string>{" 12 ", "x", ".5"}));
  EXPECT_EQ(program->steps[1].args, (std::vector<std::string>{"-3", "1e0"}));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program itself: results on standard output, messages on standard error, the status as
// the exit code.
TEST(Cli, ProgramExitCodes) {
  const std::string cli = QUELVO_CLI_PATH;
  if (cli.empty()) GTEST_SKIP() << "quelvo-cli is not built";
  const std::string dir = ::testing::TempDir();
  const std::string tag = std::to_string(getpid());
  const std::string out = dir + "/quelvo_cli_out_" + tag + ".txt";
  const std::string err = dir + "/quelvo_cli_err_" + tag + ".txt";
  auto run = [&](const std::string& args) {
    const int raw = std::system((cli + " " + args + " >" + out + " 2>" + err).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(run("--frozen-clock add 0 0 add 3 0 add 0 4 mst stats"), 0);
  EXPECT_TRUE(
      ReadFile(out).starts_with("Longitud total MST= 7.000000  Tiempo calculo= 0.000000\n"));
  EXPECT_EQ(ReadFile(err), "");
  EXPECT_EQ(run("stats bogus"), 2);
  EXPECT_EQ(ReadFile(out), "");
  EXPECT_EQ(ReadFile(err), "quelvo-cli: paso desconocido: bogus\n");
  EXPECT_EQ(run("generate 0 1 1"), 1);
  EXPECT_EQ(ReadFile(err), "quelvo: Introduzca un número entero entre 1 y 10000.\n");
  if (std::ifstream("/dev/full")) {
    const int raw = std::system((cli + " add 0 0 json >/dev/full 2>" + err).c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(ReadFile(err), "quelvo-cli: no se pudo escribir la salida\n");
  }
  std::remove(out.c_str());
  std::remove(err.c_str());
}

}  // namespace
