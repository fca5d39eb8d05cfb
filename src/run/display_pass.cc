#include "run/display_pass.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "display/graphics.h"
#include "display/plot.h"
#include "pattern/lande.h"
#include "pattern/level.h"
#include "pattern/runge.h"
#include "platform/cp866.h"
#include "platform/textfile.h"
#include "run/reading.h"
#include "run/textio.h"

namespace zeeman {

namespace {

const Cp866Text kBadFormat(" - ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ");
const Cp866Text kNoGL(" - GL НЕЛЬЗЯ ПОСЧИТАТЬ!");
const Cp866Text kNoGU(" - GU НЕЛЬЗЯ ПОСЧИТАТЬ!");
const Cp866Text kNoRunge(" - НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!");

// Ends the run with the line followed by `suffix`, cut to 255 characters.
[[noreturn]] void LineFatal(const TextLine& line, std::string_view suffix) {
  char text[kMaxLine];
  std::size_t len = std::min(line.len, kMaxLine);
  std::memcpy(text, line.text, len);
  std::size_t more = std::min(suffix.size(), kMaxLine - len);
  std::memcpy(text + len, suffix.data(), more);
  FatalMessage(std::string_view(text, len + more));
}

// Shows the pattern of one line until a key is pressed, or ends the run.
void ShowLine(const TextLine& line) {
  Real JL = 0, LL = 0, SL = 0, JU = 0, LU = 0, SU = 0;
  if (!ParseLevel(LowerDesignation(line), JL, LL, SL) ||
      !ParseLevel(UpperDesignation(line), JU, LU, SU)) {
    LineFatal(line, kBadFormat);
  }
  Real GL = 0, GU = 0;
  if (!LandeG(GL, JL, LL, SL)) LineFatal(line, kNoGL);
  if (!LandeG(GU, JU, LU, SU)) LineFatal(line, kNoGU);
  static TRunge pattern;  // large; one line at a time
  if (!SetRUNGE(pattern, JL, GL, JU, GU)) LineFatal(line, kNoRunge);
  OpenGraphics();
  PlotPattern(pattern);
  WaitKey();
  CloseGraphics();
}

}  // namespace

void DisplayPass(const char* input_name) {
  TextFile input;
  OpenTextFile(input, kOpenRead, input_name);
  TextLine line;
  Reading reading;  // the report pass has said what stops it
  while (NextTransition(input, line, reading)) ShowLine(line);
  CloseText(input);
}

}  // namespace zeeman
