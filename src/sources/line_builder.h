// A transition of a line list (sources/lists.h) as an exported record: its
// levels' designations read in their coupling (core/designation.h), the
// exact factors, the components and effective factors, the electric-dipole
// verdict and the splitting per kilogauss.
//
// Contract:
//  - a ListRecord with an Error gives a record whose parse_error is set and
//    whose list->error holds the reason; nothing else is computed;
//  - a level whose designation cannot be read, or whose coupling gives no
//    factor (hydrogenic, molecular and other schemes, a step that does not
//    add up, a value beyond 64 bits), has a null g and its reason; the
//    record then has no components, null g_eff and G, and list->error says
//    which level has no factor and why;
//  - with listed_g, a level's g is the list's own factor where it lists one
//    (as an exact decimal), its g_source "listed"; elsewhere the factor of
//    its coupling;
//  - the short format lists no levels: g_eff is its listed mean factor
//    (g_eff_source "listed"), G and the components are null and empty;
//  - delta_lambda_per_kG = 4.6686e-7 * lambda^2 * g_eff mÅ with lambda in Å
//    (nm times 10, a wavenumber sigma in cm^-1 as 1e8 / sigma Å);
//  - the report's merged pattern (runge) is given for LS levels with the
//    factors of gs = 2 only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "sources/lists.h"
#include "core/designation.h"
#include "core/rational.h"
#include "line/line_record.h"

namespace zeeman {

struct ListOptions {
  Rat gs{2, 1};
  bool listed_g = false;   // --g listed
  std::optional<double> field_G;  // --field, in gauss
};

// What a record made through the memo is for (RecordFromList).
enum class MemoUse {
  kJson,  // AppendJson only
  kCsv,   // AppendCsv
};

// The JSON of the patterns already computed, by the levels' J and g (and L
// and S where the report's pattern is given): a line list repeats its level
// pairs, and the pattern's text (components, g_eff, G, runge) depends on
// them alone when no field is given.  It also keeps the levels read from
// their designations (a list names the same level in many lines), by the
// designation's texts, the parity an unmarked term takes and gs.  At most
// kMaxEntries of each are kept (and of the JSON of texts), and a record adds
// at most two levels, one pattern and three texts: BeginRecord empties a
// table that is full, so the memory does not grow with the file, and what
// the memo gives stays where it is until the next BeginRecord (RecordFromList
// calls it first).  A memo is used by one thread at a time.  For the CSV
// (MemoUse::kCsv) it keeps, under keys of their own, the exported levels
// and the patterns' components, factors and components' CSV fields by the
// levels' J and g alone, whether a field is given or not.
class PatternMemo {
 public:
  static constexpr std::size_t kMaxEntries = 4096;
  struct Level {
    bool read = false;
    DesignatedLevel d;
    std::string why;
    // What a record takes of the exported level its designation gives (the
    // list's energy and factor not in it), and its JSON from "term" to
    // "parity".
    ExactLevel exact;
    bool has_j = false, has_ls = false;
    const char* g_source = nullptr;
    std::string reason;
    LevelJson json;
    // kCsv: the exported level its designation gives, all but what the
    // list gives of it (the fields above from `exact` on are then unset).
    std::unique_ptr<ExportLevel> level;
  };
  // Empties each table that holds kMaxEntries or more.
  void BeginRecord();
  // A buffer for a level's key (see list_record.cc), reused from level to
  // level so that building the key allocates nothing.
  std::string& key_buffer() { return key_; }
  // The level of a designation's key, or null.
  const Level* FindLevel(const std::string& key) const;
  // Keeps `level` under `key` (not yet kept); the level kept.
  const Level& KeepLevel(const std::string& key, Level level);
  using Key = std::array<std::int64_t, 17>;
  struct Entry {
    Rat g_eff;
    bool has_factors = false, has_G = false;
    std::string error, pattern, runge;  // pattern and runge: kJson
    // kCsv: G, the components and their CSV fields.
    Rat G;
    std::vector<ZeemanComponent> components;
    ComponentsCsv csv;
  };
  // The JSON string of a text (a unit: a list repeats a few of them).
  const std::string& TextJson(const std::string& text);
  // The entry of `key`, or null.
  const Entry* Find(const Key& key) const;
  // Keeps `entry` under `key` (not yet kept); the entry kept.
  const Entry& Keep(const Key& key, Entry entry);

 private:
  struct Hash {
    std::size_t operator()(const Key& k) const;
  };
  std::unordered_map<Key, Entry, Hash> entries_;
  std::unordered_map<std::string, Level> levels_;
  std::unordered_map<std::string, std::string> texts_;
  std::string key_;
};

// The record of `in`.  With a memo and MemoUse::kJson the record is for
// AppendJson only: the levels' texts are the memo's JSON
// (ExportLevel::json), their own left empty; and without a field the
// pattern's JSON is taken from it or computed once and kept there
// (ListPart::pattern_json), the components left empty.  With a memo and
// MemoUse::kCsv the record is the one made without the memo but for the
// report's merged pattern, which is not computed (has_runge false), and
// ListPart::components_csv, the memo's CSV fields of its components (with
// a field too).  What the record points at is valid until the next record
// made with the memo.
void RecordFromList(const ListRecord& in, const ListOptions& options, ExportRecord& r,
                    PatternMemo* memo = nullptr, MemoUse use = MemoUse::kJson);

// A listed factor (a decimal of at most 6 places, as lists write them) as
// an exact value; false for one that is not such a decimal.
bool ListedRat(double g, Rat& out);

}  // namespace zeeman
