// The JSON of lines (JSON Lines), written through the writers of
// text/json_csv.h (which hold all escaping).
//
// One object per line (LF), no blanks between tokens, plain ASCII with
// every character outside printable ASCII written as a \u escape (the
// input's bytes above 0x7F are read as code page 866).  Exact values are
// strings ("4/3"); their float twins (`..._value`) are the shortest numbers
// that read back as the same double.  A line of the fixed columns or a
// --line has the members line, text, lower, upper (term, J, L, S, g and the
// level's error), components, g_eff, G, runge and error; a line of a list
// (or a --line read as one) adds format, species, the wavelength, the
// listed factors, each level's coupling, configuration, designation,
// parity, energy, listed factor and g_source, the verdict, g_eff_source
// and delta_lambda_per_kG, and with a field each component's delta_lambda
// and wavelength; a VALD or gfall line adds log gf, the damping constants,
// the references (VALD: the central depth; gfall: the isotope columns and
// each level's hyperfine shift and non-LTE index), and a line with a note
// (what it lacks where nothing failed) its note.  A line that did not
// parse has line, (format,) text and error alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "line/line.h"
#include "sinks/sink.h"

namespace zeeman {

// The JSON text of the parts lines share (line/line.h): a list's levels'
// members from "term" to "parity", by the level's designation, and the
// members from "components" to "G_value" and "runge", by the pattern and
// its factors (without a field: the components' text then depends on the
// pattern alone); and the JSON strings of the units a list repeats.  A part
// is held while its text is kept, so an address stays its own.  The parts'
// texts are kept in kSlots slots each, a part's slot told by its address: a
// part that comes to a slot another holds takes it (the other's text is
// written again when that one comes back), so the memory does not grow with
// the input; the units' table is emptied when it holds kSlots.  What the
// memo gives stays valid until a slot is filled next.  One thread's.
class JsonMemo {
 public:
  static constexpr std::size_t kSlots = 4096;

  struct Level {
    std::shared_ptr<const LevelDesignation> held;
    // The members; the g members (g, g_value and a null g's error) from
    // g_from to g_to, joined by commas.
    std::string text;
    std::size_t g_from = 0, g_to = 0;
  };
  struct PatternText {
    std::shared_ptr<const Pattern> held;
    std::optional<BigRat> g_eff, G;
    std::string members, runge;
  };

  // A component's members other than its shift's, which its Ml, Mu, dM
  // and strength give (the two J give those): the text from the brace to
  // "shift": (the head) and the text from ,"strength" to the closing brace
  // (the tail).  And the texts of a shift's size (its magnitude): its exact
  // string's bytes (`exact` of them) and its double's, which with a minus
  // sign each are those of the negative shift.  Each kept in a table of
  // kPieceSlots slots in sets of four (a set told by the value, a slot of
  // it taken in turn by the values that come to it), built on first use, in room of their own: no allocation once the
  // tables are there.  A pattern holds each shift's size twice or more (its
  // components at M and -M).
  static constexpr std::size_t kPieceSlots = 4096;
  // Each text in room of a fixed size, so that it is copied whole.
  struct ComponentText {
    Rat Ml, Mu, strength;
    int dM = 0;
    std::uint8_t head_size = 0, tail_size = 0;  // head_size 0: an empty slot
    char head[64], tail[96];
    bool Empty() const { return head_size == 0; }
  };
  struct ShiftText {
    Rat size_of;
    std::uint8_t exact_size = 0, double_size = 0;  // exact_size 0: an empty slot
    char exact[40], double_text[32];
    bool Empty() const { return exact_size == 0; }
  };
  // The texts of a component; null where they do not fit the room (the
  // component is then written in full).
  const ComponentText* Component(const ZeemanComponent& c);
  // The texts of a shift's size; null where it is beyond 64 bits.
  const ShiftText* Shift(const BigRat& shift);
  // A text the memo's parts are written into and copied from, kept for its
  // room.
  std::string& Scratch() { return scratch_; }

  // Empties the units' table where it holds kSlots.
  void BeginLine();
  const Level* FindLevel(const LevelDesignation* d) const;
  const PatternText* FindPattern(const Pattern* p) const;
  // The slot of a part, which takes it: filled in place by the caller (its
  // texts keep their room from the part before where it is not far more
  // than they need).
  Level& LevelSlot(const LevelDesignation* d);
  PatternText& PatternSlot(const Pattern* p);
  // Texts that the members of a kept part are written into first, and
  // where they are joined.
  std::string& MembersScratch() { return members_scratch_; }
  std::string& JoinScratch() { return join_scratch_; }
  // The JSON string of a unit, of the wavelength or of an energy.
  enum class Unit { kWavelength, kEnergy };
  const std::string& UnitJson(const std::string& text, Unit unit);

 private:
  // The slots, each empty until a part takes it.
  std::vector<std::unique_ptr<Level>> levels_;
  std::vector<std::unique_ptr<PatternText>> patterns_;
  std::unordered_map<std::string, std::string> texts_;
  std::vector<ComponentText> components_;
  std::vector<ShiftText> shifts_;
  unsigned turn_ = 0;  // the slot of a set a new piece takes where all are taken
  std::string scratch_, members_scratch_, join_scratch_;
  // The unit of each kind met last, looked at before the table (a list
  // gives its units once, in its header, or a few).
  const std::pair<const std::string, std::string>* last_[2] = {};
};

// Appends the line's JSON line (with its LF).  With a memo, a list's line
// takes the text of its levels and pattern from it where it was written
// before, and keeps it there where not: the bytes are the same.
void AppendJson(const Line& line, std::string& out, JsonMemo* memo = nullptr);

// The JSON export: each line's JSON line appended to `text`, which its
// owner writes out and empties as it likes.
class JsonSink : public LineSink {
 public:
  explicit JsonSink(std::string& text, JsonMemo* memo = nullptr) : text_(text), memo_(memo) {}
  Error Put(const Line& line) override {
    AppendJson(line, text_, memo_);
    return {};
  }

 private:
  std::string& text_;
  JsonMemo* memo_;
};

}  // namespace zeeman
