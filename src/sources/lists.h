// Line lists as the line databases write them: the formats, told apart by
// their content, and streaming parsers that turn the lines of such a file
// into one plain record per transition.
//
// Pure parsing: the caller reads the file and feeds it one line at a time
// (without its line end, with its 1-based number); a parser keeps at most
// the lines of the one record it is reading, never a view of a fed line.
// Designations stay text exactly as written (configuration, term, J); their
// meaning and the Landé factors are computed elsewhere.
//
// The formats:
//   - kValdLong: a VALD3 extraction in the long format ("extract stellar",
//     "extract all", "extract element"): a header whose column line gives the
//     units, then per transition a record line, the lower and the upper
//     level's line (coupling, configuration, term; quoted or not) and a
//     reference line; after the records a trailer (model, abundances,
//     references).
//   - kValdShort: the short format, one line per transition and no level
//     designations; the mean Landé factor is listed.
//   - kGfall: Kurucz's 160-column lines (wavelength in nm, element code, two
//     levels with energy, J and a 10-character label, and the Landé factors
//     of the even and the odd level in units of 0.001); lines with one
//     leading blank less or more and lines cut short are read too.  Such
//     files exist in air (above 200 nm) and in vacuum without saying so: a
//     line's energies tell its medium, and a line whose energies cannot
//     tell takes that of the last line that could (vacuum at first).
//     Which level is the even one is known where a label's term has the
//     letter of the multiplet tables in front (a-k even, s-z odd), or its
//     configuration shows the parity (core/designation.h: LabelParity).
//   - kTermPairs: one transition per line written by hand, "3P2 3D3", with an
//     optional wavelength in Å and an optional "# comment".
//   - kFixed: the fixed columns of KAPTST.DAT (the export's own reader reads
//     those; here they only give the two column fields as text).
//
// Contract of every parser: every line fed that is neither blank nor part of
// the format's frame (a header, a trailer, a comment) ends up in exactly one
// record, which is either read or carries an Error (with the reason and the
// number of the line where its record starts); the rest of the file goes on.
// Feeding the same lines gives the same records, however the caller reads
// them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "line/line.h"

namespace zeeman {

// The formats (ListFormat), their names (FormatName) and the --format names
// (ParseFormatName) are those of line/line.h: a line says its format.

// Tells the format of an input from its first lines, fed one at a time
// until it is decided: the first line that is not blank, not a '#' comment
// and not a line of a VALD header before its column line decides.  VALD by
// its column line or its record lines (a header alone: the long format),
// gfall by a line that reads in its columns, KAPTST.DAT by its letters in
// columns 5 and 17; anything else is taken as term pairs once a line reads
// as two designations.  An input that is none of the formats (binary bytes,
// a web page, text of which no line is a term pair) is refused: refusal()
// then says what it looks like.  The same lines give the same answer
// whatever the input is (a file, a pipe, a terminal), and no line after the
// deciding one is ever needed.
class FormatDetector {
 public:
  // Takes the next line (without its line end); true once decided.
  bool Feed(std::string_view line);
  bool decided() const { return decided_; }
  // The format the lines fed so far tell (term pairs for none).
  ListFormat format() const { return format_; }
  // What the input looks like where it is none of the formats (decided or
  // not: a head that ends undecided after text no format reads); empty for
  // an input that reads as one.
  const std::string& refusal() const { return refusal_; }

 private:
  bool Decide(ListFormat format);
  bool Refuse(std::string what);
  bool seen_text_ = false;  // a line with text was fed
  bool vald_header_ = false;
  bool decided_ = false;
  ListFormat format_ = ListFormat::kTermPairs;
  std::string refusal_;
};

// The words that say which formats are read, for a refused input.
extern const char kFormatsRead[];

// The format of a file from its first bytes (a few KB; a last line without
// its line end is left out unless it is the only one), by FormatDetector.
ListFormat DetectFormat(std::string_view first_bytes);

// Which of a record's two levels is the even-parity one, where the file
// tells (gfall's labels); otherwise unknown.  kBoth and kNeither: both
// labels give their parity, and it is the same (both even, both odd).
enum class EvenLevel { kUnknown, kLower, kUpper, kBoth, kNeither };

// One level of a transition, as the list gives it.
struct ListLevel {
  std::optional<double> energy;  // none where the list gives none
  std::string energy_unit;       // "eV" or "cm⁻¹"
  std::string j;                 // as written: "2.0", "1.5"; empty for none
  std::optional<double> j_value;
  std::string coupling;            // VALD's column: "LS", "JK", "JJ", "LK"
  std::string configuration;       // as written: "3d6.(3F2).4s.4p.(3P*)"
  std::string term;                // as written: "v3D*", "(7/2,3/2)", "3+[1+]"
  std::string label;               // gfall: the label field, blanks trimmed
  std::optional<double> listed_g;  // the list's Landé factor; none for 99.000
  std::optional<double> hyperfine_shift_mK;  // gfall: the level's hyperfine shift
  std::optional<int> nlte_index;             // gfall: its non-LTE level index (0: none)
};

// One transition of a list, or the error of a record that cannot be read.
// The units are UTF-8 text; the errors' reasons are ASCII, and their file
// is left for the caller to name.
struct ListRecord {
  ListFormat format = ListFormat::kTermPairs;
  long line = 0;   // the file line where the record starts
  long lines = 0;  // how many fed lines it took (blank lines not counted)
  Error error;     // ok() for a record that was read

  std::string species;               // "Fe 1" (gfall: from the element code)
  std::optional<double> wavelength;  // in wavelength_unit
  std::string wavelength_unit;       // "Å air", "Å vacuum", "nm air",
                                     // "nm vacuum", "cm⁻¹" (a wavenumber)
  std::optional<double> log_gf;
  std::optional<double> listed_g_eff;  // VALD's mean factor; none for 99.000
  ListLevel lower, upper;              // gfall: ordered by |energy|
  // gfall: the factors of the even and the odd level; each level's
  // listed_g is set from them only where even_level is known.
  std::optional<double> listed_g_even, listed_g_odd;
  EvenLevel even_level = EvenLevel::kUnknown;
  ListedFields listed;  // damping, depth, references, gfall's isotope columns
  // Such a column that does not read is left out, and said here ("the
  // Stark damping '-5.2x' is not a number, so it is left out"); the record
  // is read all the same, as nothing of its pattern depends on it.
  std::string note;
  std::string text;     // term pairs: the pair as written; fixed: the line
  std::string comment;  // term pairs: the text after '#', trimmed
};

// The longest line of a list that is read (VALD's level and reference
// lines can pass 255 characters); a longer one is an error record.
inline constexpr std::size_t kMaxListLine = 65536;

// A parser of one format: Feed it every line of the file in order, then
// Finish.  Records are appended to `out` as soon as they are complete (a
// VALD long record after its reference line); Finish gives what is left,
// a cut-off last record as an error record.
class ListParser {
 public:
  explicit ListParser(ListFormat format);

  void Feed(std::string_view line, long number, std::vector<ListRecord>& out);
  // In place of Feed for a line longer than kMaxListLine, which the reader
  // cut: an error record of its own (ending a record being read).
  void FeedOverlong(long number, std::vector<ListRecord>& out);
  void Finish(std::vector<ListRecord>& out);

  ListFormat format() const { return format_; }
  // A remark about the whole file to be given once (the short format's
  // missing designations); empty for none.
  const std::string& notice() const { return notice_; }
  // Lines fed that went into no record: blank, comment, header, trailer.
  long frame_lines() const { return frame_lines_; }

 private:
  enum class Stage { kHeader, kRecords, kTrailer };

  void FeedVald(std::string_view line, long number, std::vector<ListRecord>& out);
  void FeedValdLong(std::string_view line, long number, std::vector<ListRecord>& out);
  void ValdFrame(std::string_view line, long number, std::vector<ListRecord>& out);
  void FeedValdShort(std::string_view line, long number, std::vector<ListRecord>& out);
  void FeedGfall(std::string_view line, long number, std::vector<ListRecord>& out);
  void FeedTermPair(std::string_view line, long number, std::vector<ListRecord>& out);
  void FeedFixed(std::string_view line, long number, std::vector<ListRecord>& out);
  void FailPending(std::string_view reason, std::vector<ListRecord>& out);
  void StartRecord(ListRecord& r, long number) const;

  ListFormat format_;
  std::string notice_;
  long frame_lines_ = 0;
  // VALD: where in the file, the units from the column line, the short
  // format's columns, and the long record being read (0 to 3 of its lines).
  Stage stage_ = Stage::kHeader;
  bool have_units_ = false;
  std::string wavelength_unit_;
  std::string energy_unit_;
  bool short_has_vmic_ = false;
  int pending_lines_ = 0;
  ListRecord pending_;
  // gfall: the medium of the last wavelength the energies decided.
  bool gfall_air_ = false;
};

}  // namespace zeeman
