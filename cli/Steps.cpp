#include "cli/Steps.h"

#include <array>
#include <charconv>

#include "framework/FieldText.h"

namespace {

enum class ArgKind { kText, kInt, kFloat, kSize };

struct StepForm {
  const char* name;
  std::vector<ArgKind> args;
};

const std::array<StepForm, 16>& StepTable() {
  using K = ArgKind;
  static const std::array<StepForm, 16> table{{
      {"add", {K::kFloat, K::kFloat}},
      {"mst", {}},
      {"stats", {}},
      {"json", {}},
      {"generate", {K::kText, K::kText, K::kText}},
      {"clear", {}},
      {"move", {K::kInt, K::kFloat, K::kFloat}},
      {"import", {K::kText}},
      {"export", {K::kText}},
      {"random", {K::kText, K::kText}},
      {"a1", {K::kText, K::kText}},
      {"contour", {}},
      {"fst", {}},
      {"smt", {K::kInt}},
      {"render", {K::kText, K::kSize}},
      {"help", {}},
  }};
  return table;
}

const StepForm* FindStep(const std::string& name) {
  for (const StepForm& form : StepTable()) {
    if (name == form.name) return &form;
  }
  return nullptr;
}

}  // namespace

const char* CliUsage() {
  return "Uso: quelvo-cli [--seed N] [--frozen-clock] PASO...\n"
         "     quelvo-cli --help | --version\n"
         "Aplica los pasos en orden a un documento, como lo harían las órdenes del menú.\n"
         "\n"
         "Opciones:\n"
         "  --seed N          semilla de las órdenes que generan puntos (0 a 4294967295)\n"
         "  --frozen-clock    el reloj no avanza: los tiempos de la salida son 0\n"
         "  --help            muestra esta ayuda y termina\n"
         "  --version         muestra la versión y termina\n"
         "\n"
         "Pasos:\n"
         "  add X Y | mst | stats | json | generate N W H | clear | move I DX DY |\n"
         "  import FICHERO | export FICHERO | random R S | a1 MAXIT K | contour | fst |\n"
         "  smt SEGUNDOS | render FICHERO WxH | help\n"
         "\n"
         "Estado de salida: 0 si todo fue bien, 1 si falló algún paso, 2 si la línea de\n"
         "órdenes no es válida o no tiene pasos.\n";
}

std::optional<int> ParseIntArgument(const std::string& text) {
  return fw::ParseIntegerField(text);
}

std::optional<float> ParseFloatArgument(const std::string& text) {
  return fw::ParseNumberField(text);
}

std::optional<std::uint32_t> ParseSeed(const std::string& text) {
  std::uint32_t seed = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, seed);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return seed;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto w = fw::ParseIntegerField(text.substr(0, x));
  auto h = fw::ParseIntegerField(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384) return false;
  width = *w;
  height = *h;
  return true;
}

std::optional<CliProgram> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error) {
  CliProgram program;
  size_t i = 0;
  while (i < args.size() && args[i].starts_with("--")) {
    if (args[i] == "--seed") {
      if (i + 1 >= args.size()) {
        error = "--seed necesita un número";
        return std::nullopt;
      }
      auto seed = ParseSeed(args[i + 1]);
      if (!seed) {
        error = "semilla no válida: " + args[i + 1];
        return std::nullopt;
      }
      program.seed = *seed;
      i += 2;
    } else if (args[i] == "--frozen-clock") {
      program.frozenClock = true;
      ++i;
    } else if (args[i] == "--help") {
      program.help = true;
      return program;
    } else if (args[i] == "--version") {
      program.version = true;
      return program;
    } else {
      error = "opción desconocida: " + args[i];
      return std::nullopt;
    }
  }
  while (i < args.size()) {
    const StepForm* form = FindStep(args[i]);
    if (!form) {
      error = "paso desconocido: " + args[i];
      return std::nullopt;
    }
    CliStep step{args[i], {}};
    ++i;
    for (ArgKind kind : form->args) {
      if (i >= args.size()) {
        error = "faltan argumentos para el paso " + step.name;
        return std::nullopt;
      }
      const std::string& arg = args[i];
      int w = 0;
      int h = 0;
      bool ok = kind == ArgKind::kText || (kind == ArgKind::kInt && ParseIntArgument(arg)) ||
                (kind == ArgKind::kFloat && ParseFloatArgument(arg)) ||
                (kind == ArgKind::kSize && ParseSize(arg, w, h));
      if (!ok) {
        error = "argumento no válido para el paso " + step.name + ": " + arg;
        return std::nullopt;
      }
      step.args.push_back(arg);
      ++i;
    }
    program.steps.push_back(std::move(step));
  }
  return program;
}
