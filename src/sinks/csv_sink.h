// The CSV of lines, written through the writers of text/json_csv.h (which
// hold all quoting).
//
// The columns of kCsvHeader, LF line ends, fields quoted where they hold a
// comma, a quote or a line end, text in UTF-8.  A line gives one row per
// component, or one with the component columns empty; or, in the rows per
// line, one row without the component columns.  kCsvHeader has the
// columns of the fixed columns' lines and --line; kCsvListHeader those and
// the line lists' columns after them, which the lines of a list fill
// (AppendCsv writes the columns that fit the line).  The header and every
// row come from one table of columns in csv_sink.cc: a column is one entry
// there (its name, which rows have a value, how the value is written).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "line/line.h"
#include "sinks/sink.h"

namespace zeeman {

extern const char* const kCsvHeader;
extern const char* const kCsvListHeader;
// The headers of the rows per line: the same columns without those per
// component.
extern const char* const kCsvLinesHeader;
extern const char* const kCsvListLinesHeader;

// The CSV fields of a pattern's components that depend on the component
// alone (the columns from "dM" to "strength_value"), by the pattern, for
// the lines of a list (which repeat their patterns).  Run i of a pattern's
// text is text[ends[i - 1], ends[i]) (from 0 for the first), its fields
// joined by commas.  A pattern is held while its text is kept, in one of
// kSlots slots told by its address (a pattern that comes to a slot another
// holds takes it), so the memory does not grow with the input.  What the
// memo gives stays valid until the next Keep.  One thread's.
class CsvMemo {
 public:
  static constexpr std::size_t kSlots = 4096;
  struct Components {
    std::shared_ptr<const Pattern> held;
    std::string text;
    std::vector<std::size_t> ends;
  };
  const Components* Find(const Pattern* p) const;
  const Components& Keep(Components components);

 private:
  std::vector<std::unique_ptr<Components>> patterns_;  // empty until a pattern takes it
};

// Appends the rows of the line (each with its LF).  With a memo, a list's
// line takes its components' own fields from it: the bytes are the same.
void AppendCsv(const Line& line, std::string& out, CsvMemo* memo = nullptr);

// Appends the line's one row per line (with its LF): the columns that are
// not per component.
void AppendCsvLine(const Line& line, std::string& out);

// With --regime: the list's header and the field part's columns after it
// (regime, verdict, regime_ratio, energies, regime_reason, Jl, Ju, ll, lu,
// offset, group_sums_differ, field_g_eff, blend_g_eff, lower_observed_g,
// upper_observed_g), and a list line's rows, one per component of the
// pattern used: at the field, dM, Ml, Mu, shift_value, strength_value,
// delta_lambda and component_wavelength are the field's component's (the
// exact shift and strength empty), else the weak field's rows with the
// field part's columns.  A line not of a list: AppendCsv's rows.
const std::string& CsvRegimeHeader();
void AppendRegimeCsvRows(const Line& line, std::string& out);

// The CSV export: the header (kCsvListHeader with `list_columns`, else
// kCsvHeader; with `per_line` their kin of the rows per line) at Begin,
// then each line's rows, appended to `text`, which its owner writes out and
// empties as it likes.
class CsvSink : public LineSink {
 public:
  CsvSink(std::string& text, bool list_columns, CsvMemo* memo = nullptr, bool per_line = false,
          bool regime = false)
      : text_(text), list_columns_(list_columns), per_line_(per_line), memo_(memo),
        regime_(regime && list_columns && !per_line) {}
  Error Begin() override {
    if (regime_) {
      text_ += CsvRegimeHeader();
    } else if (per_line_) {
      text_ += list_columns_ ? kCsvListLinesHeader : kCsvLinesHeader;
    } else {
      text_ += list_columns_ ? kCsvListHeader : kCsvHeader;
    }
    return {};
  }
  Error Put(const Line& line) override {
    if (regime_) {
      AppendRegimeCsvRows(line, text_);
    } else if (per_line_) {
      AppendCsvLine(line, text_);
    } else {
      AppendCsv(line, text_, memo_);
    }
    return {};
  }

 private:
  std::string& text_;
  bool list_columns_;
  bool per_line_;
  CsvMemo* memo_;
  bool regime_;  // --regime: the field part's columns
};

}  // namespace zeeman
