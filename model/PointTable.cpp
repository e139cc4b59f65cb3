#include "model/PointTable.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "framework/FieldText.h"
#include "framework/FileRead.h"
#include "framework/FileWrite.h"
#include "framework/Progress.h"
#include "framework/Services.h"
#include "model/QuelvoDoc.h"

namespace {

constexpr const char* kHeaderCount = "NUMERO DE PUNTOS";
constexpr const char* kHeaderPoints = "PUNTOS";
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kColumnGap = "   ";
// A discarded line is read as the C library's fgets into a 255-byte buffer reads it.
constexpr int kMaxDiscard = 254;
constexpr int kMaxTablePoints = kMaxNodes;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
int DigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The table's bytes as a text-mode stream sees them: CR LF reads as one line end. The bytes
// come from memory or, a block at a time, from an open file, so a file is read only as far as
// the table goes.
class TableStream {
 public:
  static constexpr int kEnd = -1;

  explicit TableStream(std::string_view text) : m_text(text) {}
  explicit TableStream(std::FILE* file) : m_file(file) {}
  TableStream(const TableStream&) = delete;
  TableStream& operator=(const TableStream&) = delete;

  int Peek() {
    if (!Have(1)) return kEnd;
    if (IsCrLf()) return '\n';
    return static_cast<unsigned char>(m_text[m_pos]);
  }
  // The raw byte `ahead` places after the next one, or kEnd.
  int PeekAhead(size_t ahead) {
    if (!Have(ahead + 1)) return kEnd;
    return static_cast<unsigned char>(m_text[m_pos + ahead]);
  }
  void Advance() {
    if (!Have(1)) return;
    const bool crLf = IsCrLf();
    const bool lineEnd = crLf || m_text[m_pos] == '\n';
    m_pos += crLf ? 2 : 1;
    if (lineEnd) ++m_line;
  }
  void SkipSpace() {
    while (IsSpace(Peek())) Advance();
  }
  // Discards up to and including the next line end, but no more than kMaxDiscard characters.
  void DiscardLine() {
    for (int n = 0; n < kMaxDiscard && Peek() != kEnd; ++n) {
      const bool lineEnd = Peek() == '\n';
      Advance();
      if (lineEnd) return;
    }
  }
  // The line the next character is on, counted from 1.
  long long Line() const { return m_line; }

 private:
  static constexpr size_t kBlock = 65536;

  // Whether `count` bytes are available from the current position; reads on from the file when
  // they are not buffered yet.
  bool Have(size_t count) {
    while (m_text.size() - m_pos < count && m_file && !m_bFileEnded) {
      m_buffer.erase(0, m_pos);
      m_pos = 0;
      const size_t old = m_buffer.size();
      m_buffer.resize(old + kBlock);
      const size_t got = std::fread(m_buffer.data() + old, 1, kBlock, m_file);
      m_buffer.resize(old + got);
      if (got == 0) m_bFileEnded = true;
      m_text = m_buffer;
      m_nBytesRead += got;
      fw::Checkpoint(static_cast<std::int64_t>(m_nBytesRead / 1024), 0, "KB leídos");
    }
    return m_text.size() - m_pos >= count;
  }
  // A CR with an LF after it (only called with a byte available).
  bool IsCrLf() { return m_text[m_pos] == '\r' && Have(2) && m_text[m_pos + 1] == '\n'; }

  std::string_view m_text;
  size_t m_pos = 0;
  long long m_line = 1;
  std::FILE* m_file = nullptr;
  std::string m_buffer;
  bool m_bFileEnded = false;
  std::uint64_t m_nBytesRead = 0;
};

std::string Refusal(long long line, const std::string& what) {
  return "Tabla de puntos no válida, línea " + std::to_string(line) + ": " + what;
}

// The count, read as "%i" reads an integer. Values beyond 32 bits saturate: they are refused
// either way.
struct CountResult {
  std::int64_t value = 0;
  std::optional<std::string> error;
};

CountResult ReadCount(TableStream& in) {
  in.SkipSpace();
  const long long line = in.Line();
  if (in.Peek() == TableStream::kEnd) return {0, Refusal(line, "falta el número de puntos.")};
  bool negative = false;
  if (in.Peek() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Advance();
  }
  int base = 10;
  bool anyDigit = false;
  if (in.Peek() == '0') {
    in.Advance();
    anyDigit = true;
    if (in.Peek() == 'x' || in.Peek() == 'X') {
      in.Advance();
      base = 16;
    } else {
      base = 8;
    }
  }
  std::int64_t value = 0;
  while (DigitValue(in.Peek()) < base) {
    value = std::min<std::int64_t>(value * base + DigitValue(in.Peek()), INT64_C(1) << 40);
    anyDigit = true;
    in.Advance();
  }
  if (!anyDigit) return {0, Refusal(line, "el número de puntos no es un número entero.")};
  if (negative && value > 0) return {0, Refusal(line, "el número de puntos es negativo.")};
  if (value > kMaxTablePoints) {
    return {0, Refusal(line, "el número de puntos supera el máximo de " +
                                 std::to_string(kMaxTablePoints) + ".")};
  }
  return {value, std::nullopt};
}

// Whether a decimal mantissa and exponent, whose value a float cannot hold, is below 1 in
// magnitude (it then reads as zero) rather than above the largest float.
bool IsTinyMagnitude(std::string_view mantissa, std::string_view exponent) {
  std::int64_t scale = 0;
  const size_t point = mantissa.find('.');
  const size_t intDigits = point == std::string_view::npos ? mantissa.size() : point;
  for (size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.' || mantissa[i] == '0') continue;
    scale = i < intDigits ? static_cast<std::int64_t>(intDigits - i - 1)
                          : -static_cast<std::int64_t>(i - intDigits);
    break;
  }
  std::int64_t exp = 0;
  bool expNegative = false;
  for (char c : exponent) {
    if (c == '-') expNegative = true;
    if (IsDigit(c)) exp = std::min<std::int64_t>(exp * 10 + (c - '0'), INT64_C(1) << 40);
  }
  return scale + (expNegative ? -exp : exp) < 0;
}

enum class NumberStatus { kOk, kEnd, kNotNumber, kNotFinite };

// One number, read as "%f" reads it: white space first, an optional sign, digits with an
// optional point (at least one digit), an optional exponent. Only decimal forms.
// `line` becomes the line the number starts on (or where the file ends).
NumberStatus ReadNumber(TableStream& in, std::string& token, float& value, long long& line) {
  in.SkipSpace();
  line = in.Line();
  if (in.Peek() == TableStream::kEnd) return NumberStatus::kEnd;
  bool negative = false;
  if (in.Peek() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Advance();
  }
  token.clear();
  size_t digits = 0;
  while (IsDigit(in.Peek())) {
    token.push_back(static_cast<char>(in.Peek()));
    ++digits;
    in.Advance();
  }
  if (in.Peek() == '.') {
    token.push_back('.');
    in.Advance();
    while (IsDigit(in.Peek())) {
      token.push_back(static_cast<char>(in.Peek()));
      ++digits;
      in.Advance();
    }
  }
  if (digits == 0) return NumberStatus::kNotNumber;
  const size_t mantissaSize = token.size();
  if (in.Peek() == 'e' || in.Peek() == 'E') {
    // An exponent needs a digit; without one the number ends before the 'e'.
    const int sign = in.PeekAhead(1);
    const size_t signs = (sign == '+' || sign == '-') ? 1 : 0;
    if (IsDigit(in.PeekAhead(1 + signs))) {
      token.push_back('e');
      in.Advance();
      if (signs) {
        token.push_back(static_cast<char>(sign));
        in.Advance();
      }
      while (IsDigit(in.Peek())) {
        token.push_back(static_cast<char>(in.Peek()));
        in.Advance();
      }
    }
  }
  const char* first = token.data();
  const char* last = token.data() + token.size();
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (end != last) return NumberStatus::kNotNumber;
  if (ec == std::errc::result_out_of_range) {
    const std::string_view all(token);
    if (!IsTinyMagnitude(all.substr(0, mantissaSize), all.substr(mantissaSize))) {
      return NumberStatus::kNotFinite;
    }
    value = 0.0f;
  } else if (ec != std::errc()) {
    return NumberStatus::kNotNumber;
  }
  if (negative) value = -value;
  return std::isfinite(value) ? NumberStatus::kOk : NumberStatus::kNotFinite;
}

std::string ParseCoordinates(TableStream& in, std::vector<FPOINT>& points, int count) {
  std::string token;
  for (int i = 0; i < count; ++i) {
    float xy[2] = {0.0f, 0.0f};
    for (int axis = 0; axis < 2; ++axis) {
      long long line = 0;
      const NumberStatus status = ReadNumber(in, token, xy[axis], line);
      if (status == NumberStatus::kOk) continue;
      const std::string name =
          std::string(axis == 0 ? "x" : "y") + " del punto " + std::to_string(i);
      switch (status) {
        case NumberStatus::kOk:
          break;
        case NumberStatus::kEnd:
          return Refusal(line, "el fichero termina tras " + std::to_string(i) + " de los " +
                                   std::to_string(count) + " puntos anunciados.");
        case NumberStatus::kNotNumber:
          return Refusal(line, "la coordenada " + name + " no es un número.");
        case NumberStatus::kNotFinite:
          return Refusal(line, "la coordenada " + name + " no es un número finito.");
      }
    }
    points.push_back({xy[0], xy[1]});
    in.DiscardLine();
  }
  return {};
}

std::variant<std::vector<FPOINT>, std::string> ParseTableStream(TableStream& in) {
  in.DiscardLine();
  const CountResult count = ReadCount(in);
  if (count.error) return *count.error;
  in.DiscardLine();
  in.DiscardLine();

  const int n = static_cast<int>(count.value);
  std::vector<FPOINT> points;
  try {
    points.reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return "No hay memoria suficiente para leer " + std::to_string(n) + " puntos.";
  }
  std::string error = ParseCoordinates(in, points, n);
  if (!error.empty()) return error;
  return points;
}

}  // namespace

std::string FormatPointTable(const FPOINT* points, int count, ETableDigits digits) {
  // to_chars without a format gives the shortest text that reads back as the same float.
  auto coordinate = [digits](float value) {
    if (digits == ETableDigits::kSixDecimals) {
      return fw::FormatFixed(static_cast<double>(value), 6);
    }
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
  };
  std::string text;
  text.reserve(40 + static_cast<size_t>(count) * 24);
  text += kHeaderCount;
  text += kLineEnd;
  text += std::to_string(count);
  text += kLineEnd;
  text += kHeaderPoints;
  text += kLineEnd;
  for (int i = 0; i < count; ++i) {
    text += coordinate(points[i].x);
    text += kColumnGap;
    text += coordinate(points[i].y);
    text += kLineEnd;
  }
  return text;
}

int FirstNonFinitePoint(const FPOINT* points, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return i;
  }
  return -1;
}

int CountPointsChangedByTable(std::string_view text, const FPOINT* points, int count) {
  const auto table = ParsePointTable(text);
  const auto* back = std::get_if<std::vector<FPOINT>>(&table);
  if (!back || static_cast<int>(back->size()) != count) return count;
  auto same = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  };
  int changed = 0;
  for (int i = 0; i < count; ++i) {
    if (!same((*back)[i].x, points[i].x) || !same((*back)[i].y, points[i].y)) ++changed;
  }
  return changed;
}

std::string MsgExportRounded(int changed, int count) {
  return "La tabla exportada redondea a seis decimales " + std::to_string(changed) + " de los " +
         std::to_string(count) + " puntos: al importarla no serán los mismos.";
}

std::variant<std::vector<FPOINT>, std::string> ParsePointTable(std::string_view text) {
  TableStream in(text);
  return ParseTableStream(in);
}

std::variant<std::vector<FPOINT>, std::string> ReadPointTable(std::FILE* file) {
  TableStream in(file);
  return ParseTableStream(in);
}

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

const FileDialogRequest& PointTableRequest(bool open) {
  static const std::vector<FileFilter> filters{{"Ficheros txt (*.txt)", "*.txt"},
                                               {"Todos los ficheros (*.*)", "*.*"}};
  static const FileDialogRequest openRequest{true, "txt", filters, true};
  static const FileDialogRequest saveRequest{false, "txt", filters, true};
  return open ? openRequest : saveRequest;
}

}  // namespace

void CQuelvoDoc::OnExportPoints() {
  std::optional<std::string> path = fw::FileDialog().Run(PointTableRequest(false));
  if (!path) return;
  ExportPointsTo(*path);
}

void CQuelvoDoc::OnImportPoints() {
  std::optional<std::string> path = fw::FileDialog().Run(PointTableRequest(true));
  if (!path) return;
  // An optimum over the points follows the import as it follows any edit; opening a file (the
  // same reading without this command) starts afresh. The old tree fits no new point, so it
  // goes, and the imported points' own comes in when solved.
  const bool follows = m_pOptimalTree || m_bOptimalStale;
  if (!ImportPointsFrom(*path) || !follows || m_nPoints == 0) return;
  m_bOptimalStale = true;
  FollowOptimum();
}

bool CQuelvoDoc::ExportPointsTo(const std::string& path, const TableFileMessages& messages,
                                ETableDigits digits) {
  // A coordinate that is not finite would be written as text no reader takes back.
  if (const int nonFinite = FirstNonFinitePoint(m_pPoints.get(), m_nPoints); nonFinite >= 0) {
    fw::AfxMessageBox("No se puede exportar: el punto " + std::to_string(nonFinite) +
                          " tiene una coordenada que no es un número finito.",
                      fw::kCaptionError);
    return false;
  }
  std::string text;
  int changed = 0;
  try {
    text = FormatPointTable(m_pPoints.get(), m_nPoints, digits);
    // The six-decimal table is read back as an import would read it, so the notice says
    // exactly what the file will not give back; the exact digits give back every float.
    if (digits == ETableDigits::kSixDecimals) {
      changed = CountPointsChangedByTable(text, m_pPoints.get(), m_nPoints);
    }
  } catch (const std::bad_alloc&) {
    fw::ReportOutOfMemory();
    return false;
  }
  // Written as bytes: the line ends are CR LF on every platform.
  switch (fw::WriteWholeFile(path, text)) {
    case fw::WriteResult::kOk:
      if (changed > 0) fw::Notice(MsgExportRounded(changed, m_nPoints));
      return true;
    case fw::WriteResult::kOpenFailed:
      fw::AfxMessageBox(messages.openFailed, fw::kCaptionError);
      return false;
    case fw::WriteResult::kWriteFailed:
      fw::AfxMessageBox(messages.writeFailed, fw::kCaptionError);
      return false;
  }
  return false;
}

bool CQuelvoDoc::ImportPointsFrom(const std::string& path, const TableFileMessages& messages) {
  std::unique_ptr<FPOINT[]> block;
  int count = 0;
  try {
    const std::unique_ptr<std::FILE, CloseFile> file(fw::OpenRegularFile(path));
    if (!file) {
      fw::AfxMessageBox(messages.openFailed, fw::kCaptionError);
      return false;
    }
    const auto table = ReadPointTable(file.get());
    if (std::ferror(file.get())) {
      fw::AfxMessageBox(messages.openFailed, fw::kCaptionError);
      return false;
    }
    if (const std::string* refusal = std::get_if<std::string>(&table)) {
      fw::AfxMessageBox(*refusal, fw::kCaptionError);
      return false;
    }
    const std::vector<FPOINT>& points = std::get<std::vector<FPOINT>>(table);
    count = static_cast<int>(points.size());
    // An empty table leaves the document without a point block, as a cleared one.
    if (count > 0) {
      block = std::make_unique<FPOINT[]>(static_cast<size_t>(count));
      std::copy(points.begin(), points.end(), block.get());
    }
  } catch (const std::bad_alloc&) {
    fw::ReportOutOfMemory();
    return false;
  }

  // The table is good: only now does the old set go.
  ReleasePointSet();
  SetModifiedFlag();
  m_fHeight = 0.0f;
  m_nPoints = count;
  m_fWidth = 0.0f;
  m_pPoints = std::move(block);
  for (int i = 0; i < count; ++i) {
    if (m_pPoints[i].x > m_fWidth) m_fWidth = m_pPoints[i].x;
    if (m_pPoints[i].y > m_fHeight) m_fHeight = m_pPoints[i].y;
  }
  UpdateAllViews(nullptr);
  return true;
}
