/*
 * Tests the command-line program at two levels. Most cases call RunCli, ParseCommandLine or
 * DocumentJson inside the test process and compare status, output and messages as text. The
 * Program cases start the built executable, through the shell or RunChild, to check what only a
 * real process shows: exit codes, redirected output, picture files and refusal of named pipes.
 * They skip themselves when no executable path was configured, and keep their files in temporary
 * names that carry the process id. Runs whose output contains times use a frozen clock so that it
 * can be compared literally.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Json.h"
#include "cli/Runner.h"
#include "cli/Steps.h"
#include "model/QuelvoDoc.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Pixels.h"
#include "tests/support/document/SmallPictures.h"
#include "view/QuelvoView.h"

namespace {

// What one run inside the test process leaves behind, with the two output streams kept apart.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Gives RunCli string streams in place of the standard ones. The arguments start at the first
// option or step, without a program name.
CliRun RunSteps(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

// Points 0, 1 and 2 are the corners of a 3-4-5 triangle, so the spanning tree takes the legs: 3 +
// 4 = 7. The frozen clock makes the computing time print as zero.
const std::vector<std::string> kTriangle = {
    "--frozen-clock", "add", "0", "0", "add", "3", "0", "add", "0", "4", "mst"};

// Appends steps to a copy, so the shared list stays as it is and the new steps run after the tree
// exists.
std::vector<std::string> Triangle(std::initializer_list<std::string> more) {
  std::vector<std::string> args = kTriangle;
  args.insert(args.end(), more);
  return args;
}

TEST(Cli, StatsOfTheRightTriangle) {
  const CliRun run = RunSteps(Triangle({"stats"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Point 0 joins both legs and the other two are ends: 2 of 3 points have one connection (66.7%)
  // and 1 of 3 has two (33.3%).
  EXPECT_EQ(run.out,
            "Longitud total MST= 7.000000  Tiempo calculo= 0.000000\n"
            "Puntos originales= 3\n"
            " -- Estadisticas MST --\n"
            "Puntos 1c= 2 - 66.7%\n"
            "Puntos 2c= 1 - 33.3%\n"
            "Puntos 3c= 0 - 0.0%\n"
            "Puntos 4c= 0 - 0.0%\n");
}

// The FST network of the unit square is its Steiner minimal tree, 1 + sqrt 3 long, and it
// follows moved points.
TEST(Cli, FstStepStatsAndJson) {
  // The text is split at white space into arguments. The points are numbered from 0 in the order
  // added, and move takes a number and an offset: points 1 and 2 go from x = 1 to x = 2.
  std::istringstream steps(
      "--frozen-clock add 0 0 add 1 0 add 1 1 add 0 1 mst fst stats json "
      "move 1 1 0 move 2 1 0 json");
  const CliRun run = RunSteps({std::istream_iterator<std::string>(steps), {}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The reduction is relative to the spanning tree: (3 - 2.732051) / 3 = 8.93164%.
  EXPECT_NE(run.out.find("Longitud total MST= 3.000000  Tiempo calculo= 0.000000\n"
                         "Longitud FST= 2.732051  Reduccion= 8.931640%\n"),
            std::string::npos);
  // The last digits of the double are left out, since they depend on rounding. The position found
  // here anchors the searches below, so they look only from the first JSON's network onwards.
  const size_t first = run.out.find("\"fst\":{\"length\":2.73205080756887");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(run.out.find("\"edges\":[[", first), std::string::npos);
  EXPECT_NE(run.out.find(",\"time_ms\":0}", first), std::string::npos);
  // Two corners moved one to the right: the 2 x 1 rectangle's tree, 2 + sqrt 3 long.
  EXPECT_NE(run.out.find("\"fst\":{\"length\":3.73205080756887", first), std::string::npos);
}

TEST(Cli, JsonOfTheRightTriangleAndOfAFreshDocument) {
  // Each row of adj has four slots, with -1 for a free one. degree_count is indexed by degree: no
  // point of degree 0, two of degree 1, one of degree 2.
  const CliRun run = RunSteps(Triangle({"json"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "{\"width\":1,\"height\":1,\"points\":[[0,0],[3,0],[0,4]],"
            "\"mst\":{\"adj\":[[1,2,-1,-1],[0,-1,-1,-1],[0,-1,-1,-1]],\"length\":7,"
            "\"degree_count\":[0,2,1,0,0],\"time_ms\":0},"
            "\"steiner\":null,\"contour\":null,\"fst\":null,\"iterations\":1,"
            "\"max_iterations\":1,\"approx_factor\":0.8,\"steiner_points\":0,\"smt\":null}\n");
  // Without any step before it, the parts that need a computation are null, while the point list
  // is an empty array.
  const CliRun fresh = RunSteps({"json"});
  EXPECT_EQ(fresh.out,
            "{\"width\":1,\"height\":1,\"points\":[],\"mst\":null,\"steiner\":null,"
            "\"contour\":null,\"fst\":null,\"iterations\":1,\"max_iterations\":1,"
            "\"approx_factor\":0.8,\"steiner_points\":0,\"smt\":null}\n");
}

// Floats in their shortest exact form, values that are not finite as null, the Steiner part
// over original and Steiner nodes, the contour's closing entry, the FST network's doubles in
// their shortest round-trip form.
TEST(Cli, JsonFloatsSteinerAndContour) {
  // The fields are filled by hand instead of by steps, to bring in values such as infinity and NaN
  // that a normal run would not give.
  CQuelvoDoc doc;
  doc.m_fWidth = 0.1f;
  doc.m_fHeight = std::numeric_limits<float>::max();
  doc.m_nPoints = 2;
  doc.m_pPoints = std::make_unique<FPOINT[]>(2);
  // 1e-45 is the smallest positive float; infinity here and NaN in the next point must both become
  // null, since JSON has no way to write them.
  doc.m_pPoints[0] = {1e-45f, std::numeric_limits<float>::infinity()};
  doc.m_pPoints[1] = {std::nanf(""), -2.5f};
  doc.m_nSteinerPoints = 1;
  doc.m_pSteinerPoints = std::make_unique<FPOINT[]>(4);
  // A third as a float needs only 0.33333334, while the same value as a double in the network
  // below takes 0.3333333333333333.
  doc.m_pSteinerPoints[0] = {0.3f, 1.0f / 3};
  // Three nodes of four slots each: the originals are nodes 0 and 1, the Steiner point is node 2,
  // and node n starts at slot 4n.
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(12);
  for (int s = 0; s < 12; ++s) doc.m_pSteinerAdj[s] = -1;
  // Both originals link to node 2 (slots 0 and 4), and node 2 links back to 0 and 1 (slots 8 and
  // 9), so every link is stored from both ends.
  doc.m_pSteinerAdj[0] = 2;
  doc.m_pSteinerAdj[4] = 2;
  doc.m_pSteinerAdj[8] = 0;
  doc.m_pSteinerAdj[9] = 1;
  doc.m_fSteinerLength = -std::numeric_limits<float>::infinity();
  // The count leaves out the closing entry: two contour points take three slots, the last
  // repeating the first.
  doc.m_nContour = 2;
  doc.m_pContour = std::make_unique<std::int16_t[]>(3);
  doc.m_pContour[0] = 0;
  doc.m_pContour[1] = 1;
  doc.m_pContour[2] = 0;
  doc.m_nIterations = 4;
  doc.m_nMaxIterations = 20;
  doc.m_fApproxFactor = 0.7f;
  doc.m_pFstNetwork = std::make_unique<SteinerTree>();
  doc.m_pFstNetwork->steinerPoints = {{0.1, 1.0 / 3}};
  // Edges use the same numbering, originals first, so 2 means the network's own first Steiner
  // point.
  doc.m_pFstNetwork->edges = {{0, 2}, {1, 2}};
  // In doubles this sum is not 0.3 but 0.30000000000000004, so a writer that rounds to fewer
  // digits would be noticed.
  doc.m_pFstNetwork->length = 0.1 + 0.2;
  doc.m_pFstNetwork->timeMs = 5;
  // DocumentJson itself adds no line end; the newline seen in the json step's output comes on top
  // of it.
  EXPECT_EQ(DocumentJson(doc),
            "{\"width\":0.1,\"height\":3.4028235e+38,\"points\":[[1e-45,null],[null,-2.5]],"
            "\"mst\":null,\"steiner\":{\"points\":[[0.3,0.33333334]],"
            "\"adj\":[[2,-1,-1,-1],[2,-1,-1,-1],[0,1,-1,-1]],\"length\":null},"
            "\"contour\":[0,1,0],\"fst\":{\"length\":0.30000000000000004,"
            "\"points\":[[0.1,0.3333333333333333]],\"edges\":[[0,2],[1,2]],\"time_ms\":5},"
            "\"iterations\":4,\"max_iterations\":20,"
            "\"approx_factor\":0.7,\"steiner_points\":1,\"smt\":null}");
}

// One row of the table below: a command line and what it must give.
struct ExitCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string errStart;  // what standard error starts with
  std::string out;       // standard output in full
};

// The rows show three results: 0 for success, 1 when a step fails while running, 2 when the
// command line itself is refused. A refused line prints nothing, even if valid steps come before
// the bad one, because it is read in full before any step runs.
TEST(Cli, ExitStatuses) {
  // The two seed rows sit on either side of the limit: 4294967295 is the largest 32-bit value and
  // 4294967296 is one past it. In the refused generate rows the later steps still print their
  // results, yet the status stays 1.
  const std::vector<ExitCase> cases = {
      {"no steps: the usage", {}, 2, "Uso: quelvo-cli [--seed N] [--frozen-clock] PASO...\n", ""},
      {"options but no steps", {"--seed", "1"}, 2, "Uso: quelvo-cli ", ""},
      {"help", {"--help"}, 0, "", CliUsage()},
      {"help before steps runs none", {"--help", "add", "0", "0", "stats"}, 0, "", CliUsage()},
      {"version", {"--version"}, 0, "", "quelvo-cli 1.0.0.1\n"},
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
      {"largest seed", {"--seed", "4294967295", "clear"}, 0, "", ""},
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
    // Only the start is compared, so a row can leave out the rest of a long message such as the
    // usage.
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << run.err;
    // An empty start matches any text, so rows that expect no message need this exact check.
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
  // A stream already marked bad drops everything written to it, so the steps succeed and only the
  // output fails.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(RunCli(Triangle({"json"}), out, err), 1);
  EXPECT_EQ(err.str(), "quelvo-cli: no se pudo escribir la salida\n");
}

// The arguments of generate and a1 are kept as typed, blanks and non-numbers included, because the
// dialog judges them later. The arguments of add are checked while parsing instead. The -3 must
// also count as an argument, not as an option.
TEST(Cli, DialogArgumentsKeepTheirText) {
  std::string error;
  auto program =
      ParseCommandLine({"--seed", "7", "generate", " 12 ", "x", ".5", "a1", "-3", "1e0"}, error);
  // Must stop the test on failure, since the lines below read through the result.
  ASSERT_TRUE(program) << error;
  EXPECT_EQ(program->seed, 7u);
  ASSERT_EQ(program->steps.size(), 2u);
  EXPECT_EQ(program->steps[0].args, (std::vector<std::string>{" 12 ", "x", ".5"}));
  EXPECT_EQ(program->steps[1].args, (std::vector<std::string>{"-3", "1e0"}));
}

// Returns the whole file, byte for byte. A file that cannot be opened gives an empty string, the
// same as an empty file.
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
  // The process id keeps test processes running at the same time from writing to each other's
  // files.
  const std::string tag = std::to_string(getpid());
  const std::string out = dir + "/quelvo_cli_out_" + tag + ".txt";
  const std::string err = dir + "/quelvo_cli_err_" + tag + ".txt";
  // Runs the program through the shell, which splits the arguments. Both files are overwritten
  // each time, so they must be read before the next run. The -1 for a shell that did not exit
  // normally equals none of the expected codes.
  auto run = [&](const std::string& args) {
    const int raw = std::system((cli + " " + args + " >" + out + " 2>" + err).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(run("--frozen-clock add 0 0 add 3 0 add 0 4 mst stats"), 0);
  EXPECT_TRUE(
      ReadFile(out).starts_with("Longitud total MST= 7.000000  Tiempo calculo= 0.000000\n"));
  EXPECT_EQ(ReadFile(err), "");
  EXPECT_EQ(run("--help"), 0);
  EXPECT_TRUE(ReadFile(out).starts_with("Uso: quelvo-cli ")) << ReadFile(out);
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(ReadFile(out), "quelvo-cli 1.0.0.1\n");
  EXPECT_EQ(run(""), 2);
  EXPECT_TRUE(ReadFile(err).starts_with("Uso: quelvo-cli ")) << ReadFile(err);
  EXPECT_EQ(run("stats bogus"), 2);
  EXPECT_EQ(ReadFile(out), "");
  EXPECT_EQ(ReadFile(err), "quelvo-cli: paso desconocido: bogus\n");
  EXPECT_EQ(run("generate 0 1 1"), 1);
  EXPECT_EQ(ReadFile(err), "quelvo: Introduzca un número entero entre 1 y 10000.\n");
  // On Linux every write to this device fails as if the disk were full. Where it does not exist,
  // this part is left out.
  if (std::ifstream("/dev/full")) {
    // Written out instead of using run, which would send standard output to the file.
    const int raw = std::system((cli + " add 0 0 json >/dev/full 2>" + err).c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(ReadFile(err), "quelvo-cli: no se pudo escribir la salida\n");
  }
  std::remove(out.c_str());
  std::remove(err.c_str());
}

// Pictures of every size from 1 x 1 to 6 x 6 and one-pixel strips, of a line across the field
// and past its sides and of a line below it: the program draws each within its image and
// writes it whole. One run per scene renders every size, in a child process bounded in time.
TEST(Cli, ProgramRendersSmallPictures) {
  const std::string cli = QUELVO_CLI_PATH;
  if (cli.empty()) GTEST_SKIP() << "quelvo-cli is not built";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quelvo_cli_small_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto sizes = SmallPictureSizes();
  // Each line lies on one height, y = 0 or y = -2, and the mst step supplies the edge to draw.
  const std::vector<std::vector<std::string>> scenes = {
      {"add", "-2", "0", "add", "2", "0", "mst"},
      {"add", "0", "-2", "add", "10", "-2", "mst"},
  };
  for (std::size_t scene = 0; scene < scenes.size(); ++scene) {
    SCOPED_TRACE(testing::Message() << "scene " << scene);
    std::vector<std::string> args = scenes[scene];
    // Adds one render step per size after the scene's own steps, so the tree is computed once and
    // drawn many times.
    for (auto [w, h] : sizes) {
      const std::string size = std::to_string(w) + "x" + std::to_string(h);
      args.insert(args.end(), {"render", (dir / (size + ".png")).string(), size});
    }
    const ChildRun run = RunChild(cli, args, 120);
    EXPECT_FALSE(run.TimedOut());
    ASSERT_EQ(run.status, 0) << "signal " << run.signal << "\n" << run.err;
    // Both scenes use the same file names, so the pictures are checked before the next scene
    // overwrites them.
    for (auto [w, h] : sizes) {
      const std::string size = std::to_string(w) + "x" + std::to_string(h);
      // A missing or unreadable file loads as a null image of size 0 x 0, which fails the size
      // check too.
      const QImage image(QString::fromStdString((dir / (size + ".png")).string()));
      EXPECT_EQ(image.size(), QSize(w, h)) << size;
    }
  }
  std::filesystem::remove_all(dir);
}

// The picture has the new trees in their colours: the FST network alone in orange, then the
// optimum drawn over it in green. A child process bounded in time.
TEST(Cli, ProgramRendersTheFstNetworkAndTheOptimum) {
  const std::string cli = QUELVO_CLI_PATH;
  if (cli.empty()) GTEST_SKIP() << "quelvo-cli is not built";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quelvo_cli_trees_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string fst = (dir / "fst.png").string();
  const std::string smt = (dir / "smt.png").string();
  // The fixed seed makes the 20 generated points the same in each run. The first picture is
  // written before smt runs, so it can show only the network.
  const ChildRun run = RunChild(cli,
                                {"--seed", "3", "generate", "20", "1", "1", "fst", "render", fst,
                                 "400x300", "smt", "60", "render", smt, "400x300"},
                                120);
  EXPECT_FALSE(run.TimedOut());
  ASSERT_EQ(run.status, 0) << "signal " << run.signal << "\n" << run.err;
  const QImage before(QString::fromStdString(fst));
  const QImage after(QString::fromStdString(smt));
  // The counts are only lower bounds, enough to show that a tree was drawn without tying the test
  // to exact pixels.
  EXPECT_GT(CountColour(before, PixelOf(kFstNetworkColour)), 100);
  // No optimum has been computed yet, so not one pixel may have its colour.
  EXPECT_EQ(CountColour(before, PixelOf(kOptimalTreeColour)), 0);
  EXPECT_GT(CountColour(after, PixelOf(kOptimalTreeColour)), 100);
  std::filesystem::remove_all(dir);
}

// A named pipe is refused at once, read or written, also through a link: no step waits for the
// other end. Each run is a child process bounded in time.
TEST(Cli, ProgramRefusesNamedPipesAtOnce) {
  const std::string cli = QUELVO_CLI_PATH;
  if (cli.empty()) GTEST_SKIP() << "quelvo-cli is not built";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quelvo_cli_fifo_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "tubo").string();
  const std::string link = (dir / "enlace").string();
  // Nobody opens the other end of this pipe, so a plain blocking open of it would never return.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, link);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string importOpen = "error: No se pudo abrir el fichero para importar\n";
  const std::string exportOpen = "error: No se pudo abrir el fichero para exportar\n";
  // Besides the pipe and its link, import must refuse an endless device and a directory. The
  // export and render rows add a point first, so there is something to write.
  const std::vector<Case> cases = {
      {{"import", fifo}, importOpen},
      {{"import", link}, importOpen},
      {{"import", "/dev/zero"}, importOpen},
      {{"import", dir.string()}, importOpen},
      {{"add", "0", "0", "export", fifo}, exportOpen},
      {{"add", "0", "0", "export", link}, exportOpen},
      {{"add", "0", "0", "render", fifo, "10x10"},
       "quelvo-cli: render: no se puede escribir " + fifo + "\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    // A step that waited on the pipe would run into this time limit and show up as timed out
    // instead of hanging the tests.
    const ChildRun run = RunChild(cli, c.args, 20);
    EXPECT_FALSE(run.TimedOut());
    EXPECT_EQ(run.status, 1);
    // Qt (and the sanitizer) may say things of their own around it.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  // The refused writes must also leave the pipe in place, not replace it with a regular file.
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  std::filesystem::remove_all(dir);
}

}  // namespace
