// The memos of a list's lines: the levels and patterns a source keeps
// (LineMemo) and the text the JSON and the CSV keep of them (JsonMemo,
// CsvMemo).  Lines made through them, into one reused line, must write the
// bytes of lines made afresh without them, also across the memos' emptying
// when full and their slots taken by other parts.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "line/line.h"
#include "sinks/csv_sink.h"
#include "sinks/json_sink.h"
#include "sources/line_builder.h"
#include "sources/lists.h"

namespace zeeman {
namespace {

// Term pairs of many J and multiplicities: more distinct level pairs than
// the memo holds, each twice.
std::vector<ListRecord> ManyPairs() {
  ListParser parser(ListFormat::kTermPairs);
  std::vector<ListRecord> out;
  const char letters[] = "SPDFGHIK";
  long n = 0;
  for (int round = 0; round < 2; ++round) {
    for (int mult = 1; mult <= 30; ++mult) {
      for (int l = 0; l < 8; ++l) {
        for (int twice_j = 0; twice_j <= 40; ++twice_j) {
          if ((twice_j + mult + 1) % 2 != 0) continue;  // J and S of one kind
          const std::string j = twice_j % 2 == 0 ? std::to_string(twice_j / 2)
                                                 : std::to_string(twice_j) + "/2";
          const std::string ju = twice_j % 2 == 0 ? std::to_string(twice_j / 2 + 1)
                                                  : std::to_string(twice_j + 2) + "/2";
          const std::string line = std::to_string(mult) + letters[l] + j + " " +
                                   std::to_string(mult) + letters[(l + 1) % 8] + ju;
          parser.Feed(line, ++n, out);
        }
      }
    }
  }
  parser.Finish(out);
  return out;
}

// Every record made into one reused line through a LineMemo writes, with
// `append` and one memo of its text, what the record made afresh into a new
// line writes without any.
template <class Memo>
void ExpectSameThroughMemos(const std::vector<ListRecord>& records, const ListOptions& options,
                            void (*append)(const Line&, std::string&, Memo*)) {
  LineMemo lines;
  Memo text;
  Line reused;
  for (const ListRecord& lr : records) {
    LineFromList(lr, options, reused, &lines);
    Line fresh;
    LineFromList(lr, options, fresh);
    std::string with, without;
    append(reused, with, &text);
    append(fresh, without, nullptr);
    ASSERT_EQ(with, without) << "line " << lr.line;
  }
}

TEST(LineMemo, SameJsonAsWithoutAcrossItsEmptying) {
  const std::vector<ListRecord> records = ManyPairs();
  ASSERT_GT(records.size(), 2 * LineMemo::kMaxEntries);
  ListOptions long_gs;
  long_gs.gs = Rat{50057982609, 25000000000};
  for (const ListOptions& options : {ListOptions{}, long_gs}) {
    ExpectSameThroughMemos(records, options, AppendJson);
  }
}

// Long-format and gfall records with more distinct levels than the memo
// holds, each record twice in a row: LS levels with and without odd marks,
// JK and JJ ones, designations that do not read or give no factor, listed
// factors and energies given or not, and the units; among them records of
// the short format and records that cannot be read.  The long format's
// levels are all distinct, after a first record whose two levels are one:
// the memo then fills up while it keeps a record's upper level, after its
// lower one.
std::vector<ListRecord> ManyLevels() {
  // Coupling, configuration (the number of the last shell is the record's),
  // term and J.
  const char* const kLevels[][4] = {
      {"LS", "3d6.4s.", "a5D", "4.0"},       {"LS", "3d6.(5D).4s.", "z5F*", "3.0"},
      {"LS", "3p.", "3P", "1.0"},            {"JK", "3p5.(2P*<3/2>).", "2[3/2]*", "2.0"},
      {"JJ", "4f7.(8S<7/2>).", "(7/2,3/2)", "5.0"}, {"LS", "3d.", "?", "1.0"},
      {"LS", "3d.", "", "2.0"},              {"LS", "3d6.4s.", "y7P*", "3.0"},
      {"LS", "3p6.", "1S", "0.0"},           {"JK", "3p5.(2P*<1/2>).", "2[3/2]", "2.0"},
      {"LS", "3d6.4s.", "a5D", "7.0"},       {"LS", "3d.", "9Q", "1.0"},
      {"XX", "3d.", "e3D", "2.0"},           {"LS", "3d6.4s.", "a5D", "2"},
      {"LS", "3d6.(5D).4s.", "z5D*", "3/2"}, {"LS", "2p6.", "2S", "0.5"},
      {"LS", "2p6.", "2P*", "1.5"}};
  const char* const kLabels[] = {"3d7 4s a5F", "4p 2P", "s2p2 3P", "(3F)4d f2F", "5D)4f 3[4]",
                                 "3d6 4s2 a5D", "?"};
  const double kListed[] = {1.5, 0.68, 99.0, -0.333, 2.0, 1.0 / 3};
  std::vector<ListRecord> out;
  for (int i = 0; i < 5500; ++i) {
    ListRecord r;
    r.format = i >= 4500 ? ListFormat::kGfall : ListFormat::kValdLong;
    r.line = i + 1;
    r.species = i % 3 == 0 ? "Fe 1" : "Ti 2";
    if (i % 7 != 6) r.wavelength = 3000 + i * 0.01;
    r.wavelength_unit = i % 2 == 0 ? "Å air" : "nm vacuum";
    r.listed_g_eff = 1.25;
    r.even_level = static_cast<EvenLevel>(i % 3);
    for (int side = 0; side < 2; ++side) {
      ListLevel& l = side == 0 ? r.lower : r.upper;
      const char* const* lv = kLevels[(i + 5 * side) % std::size(kLevels)];
      l.coupling = lv[0];
      l.configuration = lv[1] + std::to_string(i) + "p";  // a level of its own
      l.term = lv[2];
      l.label = kLabels[(i + side) % 7];
      l.j = lv[3];
      if ((i + side) % 4 != 0) l.energy = 1000.5 * i + side;
      l.energy_unit = i % 2 == 0 ? "cm⁻¹" : "eV";
      const double g = kListed[(i + 3 * side) % 6];
      if (g != 99.0) l.listed_g = g;
    }
    if (i == 0) r.upper = r.lower;
    if (i % 50 == 49) {  // the short format: no levels, after a line with both
      r.format = ListFormat::kValdShort;
      r.lower = r.upper = ListLevel{};
    }
    if (i % 77 == 76) r.error = ParseError("the record does not read", {}, r.line);
    out.push_back(r);
    out.push_back(r);
  }
  return out;
}

TEST(JsonMemo, LevelsSameJsonAsWithoutAcrossItsEmptying) {
  const std::vector<ListRecord> records = ManyLevels();
  ListOptions listed, field, long_gs;
  listed.listed_g = true;
  field.field_G = 3000;
  long_gs.gs = Rat{50057982609, 25000000000};
  for (const ListOptions& options : {ListOptions{}, listed, field, long_gs}) {
    ExpectSameThroughMemos(records, options, AppendJson);
  }
}

// A LineMemo alone (no text memo holds its designations): once emptied,
// the designations no line holds are filled again for other levels.  The
// lines made so write what lines made afresh write, and the designations
// of one place in memory stand for more levels than one.
TEST(LineMemo, DesignationsFilledAgainWriteAsFresh) {
  const std::vector<ListRecord> records = ManyLevels();
  for (const bool listed_g : {false, true}) {
    ListOptions options;
    options.listed_g = listed_g;
    LineMemo lines;
    Line reused;
    std::map<const LevelDesignation*, std::string> seen;  // the address's last designation
    bool refilled = false;
    for (const ListRecord& lr : records) {
      LineFromList(lr, options, reused, &lines);
      Line fresh;
      LineFromList(lr, options, fresh);
      std::string with, without;
      AppendJson(reused, with, nullptr);
      AppendJson(fresh, without, nullptr);
      ASSERT_EQ(with, without) << "line " << lr.line;
      for (const LineLevel* l : {&reused.lower, &reused.upper}) {
        if (!l->designation) continue;
        const std::string text = l->designation->written.configuration + "|" +
                                 l->designation->written.term + "|" + l->designation->written.j;
        auto [it, fresh_address] = seen.emplace(l->designation.get(), text);
        if (!fresh_address && it->second != text) refilled = true;
        it->second = text;
      }
    }
    EXPECT_TRUE(refilled);
  }
}

// Term pairs of every kind a pattern's components take: J to J-1, J and
// J+1 for 2J up to 41, with factors of either sign, equal or not, and
// zero (0 to 0 has none), so that the shifts are positive, negative and
// zero, whole and not, and more distinct components and shift sizes come
// than the JSON memo's tables hold.
std::vector<ListRecord> ManyComponents() {
  ListParser parser(ListFormat::kTermPairs);
  std::vector<ListRecord> out;
  const char letters[] = "SPDFGHIK";
  const auto j_text = [](int twice_j) {
    return twice_j % 2 == 0 ? std::to_string(twice_j / 2) : std::to_string(twice_j) + "/2";
  };
  long n = 0;
  for (int twice_j = 0; twice_j <= 41; ++twice_j) {
    for (int mult = 1 + twice_j % 2; mult <= 12; mult += 2) {  // J and S of one kind
      for (int l = 0; l < 8; ++l) {
        for (int dj = -2; dj <= 2; dj += 2) {
          const int ju = twice_j + dj;
          if (ju < 0) continue;
          const int lu = (l + 1 + dj / 2 + 8) % 8;
          const std::string line = std::to_string(mult) + letters[l] + j_text(twice_j) + " " +
                                   std::to_string(mult) + letters[lu] + j_text(ju);
          parser.Feed(line, ++n, out);
        }
      }
    }
  }
  parser.Finish(out);
  return out;
}

TEST(JsonMemo, ComponentsSameJsonAsWithoutAcrossTheirTables) {
  const std::vector<ListRecord> records = ManyComponents();
  ListOptions long_gs;
  long_gs.gs = Rat{50057982609, 25000000000};  // shifts beyond 64 bits
  for (const ListOptions& options : {ListOptions{}, long_gs}) {
    ExpectSameThroughMemos(records, options, AppendJson);
  }
}

// The CSV's lines through the memos: the same rows as lines made afresh,
// for term pairs and for long-format and gfall levels, each set with more
// distinct entries than the memos hold, with and without a field (whose
// columns are per line, beside the memo's component fields).
TEST(CsvMemo, SameCsvAsWithoutAcrossItsEmptying) {
  ListOptions listed, field, long_gs, all;
  listed.listed_g = true;
  field.field_G = 3000;
  long_gs.gs = Rat{50057982609, 25000000000};
  all = long_gs;
  all.listed_g = true;
  all.field_G = 3000;
  for (const std::vector<ListRecord>& records : {ManyPairs(), ManyLevels()}) {
    for (const ListOptions& options : {ListOptions{}, listed, field, long_gs, all}) {
      ExpectSameThroughMemos(records, options, AppendCsv);
    }
  }
}

// One LineMemo for both outputs: a line for the CSV after one for the JSON
// of the same levels (and the other way round) writes what a line made
// afresh writes.
TEST(LineMemo, JsonAndCsvOfOneMemo) {
  const std::vector<ListRecord> records = ManyLevels();
  LineMemo lines;
  JsonMemo json_text;
  CsvMemo csv_text;
  Line csv, json;
  for (const ListRecord& lr : records) {
    LineFromList(lr, ListOptions{}, csv, &lines);
    std::string got, want;
    AppendCsv(csv, got, &csv_text);
    LineFromList(lr, ListOptions{}, json, &lines);
    AppendJson(json, got, &json_text);
    Line fresh;
    LineFromList(lr, ListOptions{}, fresh);
    AppendCsv(fresh, want);
    AppendJson(fresh, want);
    ASSERT_EQ(got, want) << "line " << lr.line;
  }
}

}  // namespace
}  // namespace zeeman
