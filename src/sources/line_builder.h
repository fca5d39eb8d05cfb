// The lines of every input as the model holds them (line/line.h): a line of
// KAPTST.DAT's fixed columns, a --line text, and a transition of a line
// list (sources/lists.h), its levels' designations read in their coupling
// (core/designation.h), the exact factors, the components and effective
// factors, the electric-dipole verdict and the splitting per kilogauss.
//
// Contract of a list's line:
//  - a ListRecord with an Error gives a line that is not read, whose error
//    holds the reason; nothing is computed;
//  - a level whose designation cannot be read, or whose coupling gives no
//    factor (hydrogenic, molecular and other schemes, a step that does not
//    add up, coupling coefficients beyond 64 bits), has no g and its reason; the line
//    then has no components, g_eff and G, and its error says which level
//    has no factor and why;
//  - with listed_g, a level's g is the list's own factor where it lists one
//    (as an exact decimal), its g_source "listed"; elsewhere the factor of
//    its coupling;
//  - the short format lists no levels: g_eff is its listed mean factor
//    (g_eff_source "listed"), G and the components are none, the lower
//    level has its energy alone, and the line's note (not its error) says
//    so;
//  - what the list gives besides (log gf, damping, depth, references,
//    gfall's isotope columns and the levels' hyperfine shifts) is copied as
//    listed, and the record's note (such a column left out) is the line's;
//  - delta_lambda_per_kG = n * kLorentzMilliAPerKG * lambda^2 * g_eff mÅ
//    with lambda in Å (nm times 10, a wavenumber sigma in cm^-1 as 1e8 /
//    sigma Å) and n the index of air for a wavelength in air, else 1;
//  - the report's merged pattern is given for LS levels with the factors
//    of gs = 2 only.
// A line of the fixed columns and a --line text are LS levels at gs = 2
// (the words of a level that cannot exist are the report's checks'), their
// merged pattern wherever the report has one.
//
// Each builder replaces all of `out` but its origin's file and
// command_line, which say where the line was read and are the caller's to
// set (a reused Line keeps them, and the room of its texts).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/designation.h"
#include "core/rational.h"
#include "core/term.h"
#include "line/line.h"
#include "sources/field_regime.h"
#include "sources/lists.h"

namespace zeeman {

struct ListOptions {
  Rat gs{2, 1};
  bool listed_g = false;          // --g listed
  std::optional<double> field_G;  // --field, in gauss
  // --regime: the terms' energies and the mode (sources/field_regime.h);
  // with a field, each read line of a list gets its field part.
  std::shared_ptr<const RegimeOptions> regime;
};

// The levels and patterns of the lines made before: a line list repeats
// its levels and its level pairs.  Levels are kept by their designation's
// texts, the format, the parity an unmarked term takes and gs; patterns by
// the levels' J and factors (and L and S where the report's pattern is
// given; the pattern of a factor beyond 64 bits is computed, not kept).
// At most kMaxEntries of each are kept: a table that is full is emptied
// before the next line, so the memory does not grow with the file.
// A memo is used by one thread at a time; the parts it gives are shared
// (line/line.h) and outlive it.
class LineMemo {
 public:
  static constexpr std::size_t kMaxEntries = 4096;

  // A level read from its designation, with what was read (for the line's
  // verdict).
  struct Level {
    std::shared_ptr<const LevelDesignation> designation;
    DesignatedLevel read;  // meaningful where designation->read
  };
  using Key = std::array<std::int64_t, 17>;
  struct Entry {
    std::shared_ptr<const Pattern> pattern;
    std::optional<BigRat> g_eff, G;
    std::string error;  // why a part is missing; empty for none
  };

  // Empties each table that holds kMaxEntries or more.
  void BeginLine();
  // A buffer for a level's key, reused from level to level so that building
  // the key allocates nothing.
  std::string& key_buffer() { return key_; }
  // A designation of an emptied table that no line holds any more, to be
  // filled again in place (its texts keep their room); null for none.
  std::shared_ptr<LevelDesignation> SpareDesignation();
  const Level* FindLevel(const std::string& key) const;
  const Level& KeepLevel(const std::string& key, Level level);
  const Entry* Find(const Key& key) const;
  const Entry& Keep(const Key& key, Entry entry);

 private:
  struct Hash {
    std::size_t operator()(const Key& k) const;
  };
  // A level's key a word at a time: the keys are short and many.
  struct KeyHash {
    std::size_t operator()(const std::string& k) const;
  };
  std::unordered_map<Key, Entry, Hash> entries_;
  std::unordered_map<std::string, Level, KeyHash> levels_;
  std::vector<std::shared_ptr<LevelDesignation>> spare_;  // at most kMaxEntries
  std::string key_;
};

// The line of a list's record `in`.  With a memo, the levels and the
// pattern are the memo's where it has them, and kept there where not: the
// line is the one made without it.
void LineFromList(const ListRecord& in, const ListOptions& options, Line& out,
                  LineMemo* memo = nullptr);

// The line `number` of a file in KAPTST.DAT's columns: its designations
// (columns 1-10 and 13-22) parsed by ParseLevel, or the reason why they do
// not parse.  The levels' written terms are the columns, read or not.
void LineFromFixed(long number, std::string_view text, Line& out);

// A --line text alone (not read as a list's term pair): its two term
// symbols (ParseTermPair) as LS levels; `number` is its place.  A text that
// does not parse gives a line that is not read.
void LineFromPair(long number, std::string_view text, Line& out);

// The LS level of J, L and S with the fixed columns' words: its term, the
// factor at gs = 2, or the reason why it cannot exist.  False only for
// values that are not whole or half-whole (MakeExactLevel).
bool PlainLevel(Real J, Real L, Real S, WrittenLevel written, LineLevel& out);

// A listed factor (a decimal of at most 6 places, as lists write them) as
// an exact value; false for one that is not such a decimal.
bool ListedRat(double g, Rat& out);

}  // namespace zeeman
