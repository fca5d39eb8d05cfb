// zeeman._core: the program's parsers and exact computation for Python.
//
// Everything physical is the program's own code: the term symbols of --line
// (ParseTermPair, LevelOfTerm), the designations of line lists in every
// coupling (ParseDesignation, LevelG), the spin factor (ParseGs), the files
// the export reads in every format (RecordSource: the fixed columns and the
// line lists), the
// records of a transition (RecordFromLevels, ZeemanComponents), their JSON
// (AppendJson) and the published-style figure (LayoutFigure, FigureSvg).  This file only moves their results into Python objects:
// exact values as (numerator, denominator) pairs, which the package's
// Python glue turns into fractions.Fraction, floats as NumPy arrays.
//
// Nothing here raises for bad input: a designation that does not parse comes
// back as its reason, a line of a file as a record with `parse_error` set, a
// file that cannot be read as its errno; the glue raises the exceptions.
// No Python object outlives the call that made it on the C++ side, and no
// state is kept between calls beyond the open reader objects themselves.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "figure/figure.h"
#include "figure/svg.h"
#include "files/reader.h"
#include "core/components.h"
#include "core/coupling.h"
#include "core/designation.h"
#include "core/rational.h"
#include "core/term.h"
#include "core/transition.h"
#include "sources/lists.h"
#include "line/line_record.h"
#include "figure/figure_out.h"
#include "sources/list_record.h"
#include "sources/record_source.h"

namespace py = pybind11;

namespace zeeman {
namespace {

// Delta lambda = -K * lambda^2 * B * shift, with lambda in angstrom, B in
// gauss and the result in milliangstrom: K = e / (4 pi m_e c) (46.686 per
// metre and tesla), times 1e-20 (A^2 to m^2), 1e-4 (G to T), 1e10 (m to A)
// and 1e3 (A to mA).  CODATA 2018: e and c exact, m_e = 9.1093837015e-31 kg.
constexpr double kPi = 3.14159265358979323846;
constexpr double kLorentzSi = 1.602176634e-19 / (4 * kPi * 9.1093837015e-31 * 299792458.0);
constexpr double kLorentzMilliAngstrom = kLorentzSi * 1e-20 * 1e-4 * 1e10 * 1e3;

// One level as the module shows it: the text it was made from, the level in
// its scheme (DesignatedLevel: J, L and S where the scheme has them, the
// factor at the gs it was read with, or the core's reason why it has none)
// and, for an LS level, the export's exact values at gs = 2, as --json
// writes them.
struct PyLevel {
  std::string text;
  DesignatedLevel d;
  bool has_export = false;  // an LS level: `level` is set
  ExportLevel level;
  bool listed = false;  // a line list's level: `level`'s list block is set
};

// A level read from a line list: its block of the export's level is set.
bool IsListLevel(const PyLevel& l) { return l.listed; }

// The level of an export record (a line of a file): LS at gs = 2 for the
// fixed columns; a list's level in its own scheme, at the list's gs.
PyLevel LevelOfExport(const ExportLevel& e, bool listed) {
  PyLevel p;
  p.listed = listed;
  p.text = e.term;
  p.has_export = true;
  p.level = e;
  p.d.term = e.term;
  p.d.J = e.exact.J;
  p.d.L = e.exact.L;
  p.d.S = e.exact.S;
  p.d.momenta.J = e.exact.J;
  p.d.momenta.L1 = e.exact.L;
  p.d.momenta.S1 = e.exact.S;
  if (e.exact.problem.ok()) {
    p.d.g = e.exact.g;
  } else {
    p.d.reason = e.reason.empty() ? e.exact.problem.reason : e.reason;
  }
  if (listed) {
    p.text = e.configuration.empty() ? e.designation : e.configuration + " " + e.designation;
    p.d.configuration = e.configuration;
    if (!e.has_ls) {
      p.d.L.reset();
      p.d.S.reset();
    }
  }
  return p;
}

// The level again with its factor at `gs` (LevelG through the scheme's
// steps); a level without a factor keeps its reason.
PyLevel AtGs(const PyLevel& l, Rat gs) {
  PyLevel p = l;
  if (!p.d.g) return p;
  Rat g;
  const Error e = LevelG(p.d.momenta, gs, g);
  if (e.ok()) {
    p.d.g = g;
  } else {
    p.d.g.reset();
    p.d.reason = e.reason;
  }
  return p;
}

// The merged pattern of the report, kept at its size (TIRunge holds room
// for the largest pattern: 4.8 kB).
struct CompactRunge {
  int npi = 0;
  std::vector<std::int64_t> shift, inten;
  std::int64_t shift_den = 1, inten_den = 1;
};

// One transition: the export's record without its fixed-size arrays.
struct PyRecord {
  long line = 0;
  std::string text;
  const char* parse_error = nullptr;
  ExportLevel lower, upper;
  std::vector<ZeemanComponent> components;
  bool has_factors = false;
  Rat g_eff, G;
  bool has_runge = false;
  CompactRunge runge;
  Error error;
  std::optional<ListPart> list;  // a record of a line list (without a memo's text)
  // The levels a transition was made from, at its gs (null for a line of a
  // file).
  std::shared_ptr<const std::pair<PyLevel, PyLevel>> levels;
  bool json_ok = true;  // both levels LS: the record is what --json writes
};

PyRecord Compact(ExportRecord&& r) {
  PyRecord p;
  p.line = r.line;
  p.text = std::move(r.text);
  p.parse_error = r.parse_error;
  p.lower = std::move(r.lower);
  p.upper = std::move(r.upper);
  p.components = std::move(r.components);
  p.has_factors = r.has_factors;
  p.g_eff = r.g_eff;
  p.G = r.G;
  p.has_runge = r.has_runge;
  if (r.has_runge) {
    const EntryRange e = EntriesOf(r.runge);
    p.runge.npi = e.npi;
    p.runge.shift.assign(r.runge.Shift, r.runge.Shift + e.ncomp);
    p.runge.inten.assign(r.runge.Inten, r.runge.Inten + e.ncomp);
    p.runge.shift_den = r.runge.ShiftDen;
    p.runge.inten_den = r.runge.IntenDen;
  }
  p.error = r.error;
  p.list = std::move(r.list);
  return p;
}

// The export's record again, for its JSON.
void Expand(const PyRecord& p, ExportRecord& r) {
  r.line = p.line;
  r.text = p.text;
  r.parse_error = p.parse_error;
  r.lower = p.lower;
  r.upper = p.upper;
  r.components = p.components;
  r.has_factors = p.has_factors;
  r.g_eff = p.g_eff;
  r.G = p.G;
  r.has_runge = p.has_runge;
  if (p.has_runge) {
    const int n = static_cast<int>(p.runge.shift.size());
    r.runge.NCOMP = n;
    r.runge.NPI = p.runge.npi;
    std::memcpy(r.runge.Shift, p.runge.shift.data(), sizeof(std::int64_t) * n);
    std::memcpy(r.runge.Inten, p.runge.inten.data(), sizeof(std::int64_t) * n);
    r.runge.ShiftDen = p.runge.shift_den;
    r.runge.IntenDen = p.runge.inten_den;
  }
  r.error = p.error;
  r.list = p.list;
}

// The words of a record's parse_error and error: a list record's are in
// its list part.
py::object ParseErrorOf(const PyRecord& r) {
  if (r.parse_error == nullptr) return py::none();
  return py::str(r.list ? r.list->error : std::string(r.parse_error));
}

py::object ErrorOf(const PyRecord& r) {
  if (r.error.ok()) return py::none();
  return py::str(r.list ? r.list->error : r.error.reason);
}

// g_eff exists with the factors, or as a list's mean factor (short format).
bool HasGEff(const PyRecord& r) {
  return r.has_factors || (r.list && r.list->g_eff_source != nullptr);
}

bool HasG(const PyRecord& r) { return r.list ? r.list->has_G : r.has_factors; }

py::tuple Pair(Rat r) { return py::make_tuple(r.num, r.den); }

py::object Text(const char* s) { return s == nullptr ? py::object(py::none()) : py::str(s); }

Transition PairOf(const TermLevel& lo, const TermLevel& up) {
  return {lo.J, lo.L, lo.S, up.J, up.L, up.S};
}

PyRecord RecordOf(const Transition& t, long line, std::string text) {
  ExportRecord r;
  r.line = line;
  r.text = std::move(text);
  RecordFromLevels(t, r);
  return Compact(std::move(r));
}

Real Value(Rat r) { return static_cast<Real>(r.num) / static_cast<Real>(r.den); }

Rat RatOf(const std::pair<std::int64_t, std::int64_t>& p) { return {p.first, p.second}; }

// parse_gs(text) -> ((num, den), None) or (None, reason): ParseGs.
py::tuple ParseGsText(const std::string& text) {
  Rat gs;
  const Error error = ParseGs(text, gs);
  if (!error.ok()) return py::make_tuple(py::none(), error.reason);
  return py::make_tuple(Pair(gs), py::none());
}

// One level is parsed as the pair "TEXT - TEXT": a '-' cannot be part of a
// term symbol, so the first term's scan stops where the level's own text
// ends, whatever it refuses there is the level's fault (its reason is the
// command line's, without "lower"), and a refusal after the first term
// means more text than one term symbol.
constexpr char kMoreText[] = "there is more text after the term symbol";

std::string LevelReason(const std::string& pair_reason) {
  std::string reason = pair_reason;
  const std::string lower = "lower term";
  const std::size_t at = reason.find(lower);
  if (at != std::string::npos && reason.find("upper") == std::string::npos) {
    return reason.replace(at, lower.size(), "term");
  }
  return kMoreText;
}

// parse_level(text, gs) -> (Level, None) or (None, reason): one term symbol
// of --line, its factor at gs (LevelOfTerm).
py::tuple ParseLevelText(const std::string& text, std::pair<std::int64_t, std::int64_t> gs) {
  if (text.find_first_not_of(" \t") == std::string::npos) {
    return py::make_tuple(py::none(), std::string("no term symbol is given, like '2P3/2'"));
  }
  TermLevel lo, up;
  const Error error = ParseTermPair(text + " - " + text, lo, up);
  if (!error.ok()) return py::make_tuple(py::none(), LevelReason(error.reason));
  if (lo.J != up.J || lo.L != up.L || lo.S != up.S) {
    return py::make_tuple(py::none(), std::string(kMoreText));
  }
  PyRecord r = RecordOf(PairOf(lo, lo), 1, text);
  if (r.parse_error != nullptr) return py::make_tuple(py::none(), std::string(r.parse_error));
  PyLevel l;
  l.text = text;
  l.d = LevelOfTerm(lo, text, RatOf(gs));
  l.has_export = true;
  l.level = r.lower;
  if (!l.level.exact.problem.ok()) {  // the export's reason, as --json words it
    l.d.g.reset();
    l.d.reason = l.level.exact.problem.reason;
  }
  return py::make_tuple(l, py::none());
}

// parse_designation(coupling, configuration, term, J, gs) -> (Level, None)
// or (None, reason): a level as line lists write it (ParseDesignation).
py::tuple ParseDesignationText(const std::string& coupling, const std::string& configuration,
                               const std::string& term, const std::string& j,
                               std::pair<std::int64_t, std::int64_t> gs) {
  DesignationOptions options;
  options.gs = RatOf(gs);
  PyLevel l;
  const Error error = ParseDesignation(coupling, configuration, term, j, options, l.d);
  if (!error.ok()) return py::make_tuple(py::none(), error.reason);
  l.text = l.d.configuration.empty() ? "" : l.d.configuration + " ";
  l.text += l.d.term + MomentumText(l.d.J);
  if (l.d.coupling == Coupling::kLS && l.d.L && l.d.S) {
    l.has_export = true;
    l.level.term = l.d.term + MomentumText(l.d.J);
    Result<ExactLevel> exact = MakeExactLevel(Value(l.d.J), Value(*l.d.L), Value(*l.d.S));
    if (!exact.ok()) {
      l.has_export = false;
    } else {
      l.level.exact = std::move(*exact);
      if (!l.level.exact.problem.ok()) {
        l.d.g.reset();
        l.d.reason = l.level.exact.problem.reason;
      }
    }
  }
  return py::make_tuple(l, py::none());
}

// The export's exact level of a level of any scheme: J and the factor (what
// the components need), L and S where the scheme has them (else 0), and the
// reason why there is no factor.
ExactLevel ExactOf(const PyLevel& l) {
  ExactLevel e;
  e.J = l.d.J;
  e.L = l.d.L.value_or(Rat{0, 1});
  e.S = l.d.S.value_or(Rat{0, 1});
  if (l.d.g) {
    e.g = *l.d.g;
  } else {
    e.problem = ParseError(l.d.reason);
  }
  return e;
}

// Same words as the export's record of a transition whose exact values do
// not fit.

// The record of two parsed levels at gs.  Two LS levels at gs = 2 give the
// export's record (RecordFromLevels, with the report's Runge pattern); any
// other pair the components and factors from J and the exact g alone.
PyRecord TransitionOf(const PyLevel& lo, const PyLevel& up,
                      std::pair<std::int64_t, std::int64_t> gs_pair, const std::string& text) {
  const Rat gs = RatOf(gs_pair);
  auto levels = std::make_shared<std::pair<PyLevel, PyLevel>>(AtGs(lo, gs), AtGs(up, gs));
  const PyLevel& a = levels->first;
  const PyLevel& b = levels->second;
  const bool ls = a.has_export && b.has_export;
  PyRecord p;
  if (ls && gs.num == 2 && gs.den == 1) {
    // The parser's whole and half-whole numbers: the division is exact.
    p = RecordOf({Value(a.d.J), Value(*a.d.L), Value(*a.d.S), Value(b.d.J), Value(*b.d.L),
                  Value(*b.d.S)},
                 1, text);
  } else {
    ExportRecord r;
    r.line = 1;
    r.text = text;
    r.lower.term = a.has_export ? a.level.term : a.d.term;
    r.lower.exact = ExactOf(a);
    r.upper.term = b.has_export ? b.level.term : b.d.term;
    r.upper.exact = ExactOf(b);
    if (!a.has_export && !a.d.g) {
      r.error = ParseError(a.d.reason);
    } else if (!b.has_export && !b.d.g) {
      r.error = ParseError(b.d.reason);
    } else {
      r.error = TransitionProblem(r.lower.exact, r.upper.exact);
    }
    PatternOfLevels(r);
    p = Compact(std::move(r));
  }
  p.json_ok = ls;
  p.levels = std::move(levels);
  return p;
}

// parse_pair(text, gs) -> (Record, None) or (None, reason): exactly --line.
py::tuple ParsePairText(const std::string& text, std::pair<std::int64_t, std::int64_t> gs) {
  TermLevel lo, up;
  const Error error = ParseTermPair(text, lo, up);
  if (!error.ok()) return py::make_tuple(py::none(), error.reason);
  auto level = [&](const TermLevel& t) {
    PyLevel l;
    PyRecord self = RecordOf(PairOf(t, t), 1, text);
    l.level = self.lower;
    l.text = l.level.term;
    l.has_export = true;
    l.d = LevelOfTerm(t, l.level.term, RatOf(gs));
    if (!l.level.exact.problem.ok()) {
      l.d.g.reset();
      l.d.reason = l.level.exact.problem.reason;
    }
    return l;
  };
  return py::make_tuple(TransitionOf(level(lo), level(up), gs, text), py::none());
}

py::list ComponentTuples(const PyRecord& r) {
  py::list out;
  for (const ZeemanComponent& c : r.components) {
    out.append(py::make_tuple(c.Ml.num, c.Ml.den, c.Mu.num, c.Mu.den, c.dM, c.shift.num,
                              c.shift.den, c.strength.num, c.strength.den,
                              RatToDouble(c.shift), RatToDouble(c.strength)));
  }
  return out;
}

py::object RungeDict(const PyRecord& r) {
  if (!r.has_runge) return py::none();
  const CompactRunge& p = r.runge;
  auto slice = [](const std::vector<std::int64_t>& v, std::size_t from, std::size_t to) {
    return std::vector<std::int64_t>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                     v.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const std::size_t npi = static_cast<std::size_t>(p.npi), n = p.shift.size();
  py::dict d;
  d["pi"] = slice(p.shift, 0, npi);
  d["sigma"] = slice(p.shift, npi, n);
  d["denominator"] = p.shift_den;
  d["pi_intensity"] = slice(p.inten, 0, npi);
  d["sigma_intensity"] = slice(p.inten, npi, n);
  d["intensity_denominator"] = p.inten_den;
  return d;
}

// The --json line of the record; None where --json has no such record
// (a level of another scheme than LS).
py::object JsonOf(const PyRecord& p) {
  if (!p.json_ok) return py::none();
  ExportRecord r;
  Expand(p, r);
  std::string out;
  AppendJson(r, out);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return py::str(out);
}

// The figure's input from the record, as the export's records give it
// (figure/figure_out.h): the levels as they were given, or "line N" for a
// record of a file.
FigureInput FigureInputOfRecord(const PyRecord& p) {
  ExportRecord r;
  Expand(p, r);
  FigureSource src;
  if (p.levels) {
    src.lower = p.levels->first.text;
    src.upper = p.levels->second.text;
  } else {
    src.source = "line " + std::to_string(p.line);
  }
  return FigureInputOfRecord(r, src);
}

// svg(field_gauss, wavelength_aa) -> the figure as an SVG document; with
// both a wavelength (in A) and a field it has the mA scale and table.
std::string SvgOf(const PyRecord& p, std::optional<double> field_gauss,
                  std::optional<double> wavelength_aa) {
  FigureInput in = FigureInputOfRecord(p);
  in.field_gauss = field_gauss;
  if (wavelength_aa) {
    in.wavelength = wavelength_aa;
    in.wavelength_unit = "\u00c5";
  }
  return FigureSvg(LayoutFigure(in));
}

py::array_t<double> DeltaLambda(const PyRecord& r, double field_gauss, double wavelength_aa) {
  py::array_t<double> out(static_cast<py::ssize_t>(r.components.size()));
  auto v = out.mutable_unchecked<1>();
  const double scale = -kLorentzMilliAngstrom * wavelength_aa * wavelength_aa * field_gauss;
  for (std::size_t i = 0; i < r.components.size(); ++i) {
    const double d = scale * RatToDouble(r.components[i].shift);
    v(static_cast<py::ssize_t>(i)) = d == 0 ? 0.0 : d;  // no -0 for a pi line at 0
  }
  return out;
}

py::array_t<double> ShiftValues(const PyRecord& r) {
  py::array_t<double> out(static_cast<py::ssize_t>(r.components.size()));
  auto v = out.mutable_unchecked<1>();
  for (std::size_t i = 0; i < r.components.size(); ++i) {
    v(static_cast<py::ssize_t>(i)) = RatToDouble(r.components[i].shift);
  }
  return out;
}

// A file in any format the export reads (RecordSource), one record at a
// time: the format told from the file (or given by its name), the list's
// options gs, listed g and field.
struct RecordReader {
  RecordSource source;
  int open_error = 0;
  int read_error = 0;
  std::string format, notice;

  // Opening and reading may block (a FIFO, a slow disk): other Python
  // threads run meanwhile.  `format_name` empty: told from the file.
  RecordReader(const std::string& path, const std::string& format_name,
               std::pair<std::int64_t, std::int64_t> gs, bool listed_g,
               std::optional<double> field_gauss) {
    ListOptions options;
    options.gs = RatOf(gs);
    options.listed_g = listed_g;
    options.field_G = field_gauss;
    std::optional<ListFormat> given;
    if (!format_name.empty()) given = ParseFormatName(format_name);
    {
      py::gil_scoped_release unlocked;
      open_error = source.Open(path.c_str(), given, options).errnum;
    }
    if (open_error == 0) {
      format = FormatName(source.format());
      notice = source.notice();
    }
  }
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  void Close() { source.Close(); }

  // The next record, or None at the end (read_error then says whether a
  // read failed).
  py::object Next() {
    if (open_error != 0) return py::none();
    PyRecord record;
    bool got = false;
    {
      py::gil_scoped_release unlocked;
      ExportRecord r;
      got = source.Next(r);
      if (got) {
        record = Compact(std::move(r));
      } else {
        read_error = source.read_error().errnum;
      }
    }
    return got ? py::cast(std::move(record)) : py::object(py::none());
  }
};

// The float columns of records, one row per record.  NaN stands for a value
// that does not exist (a level without a factor, a line that did not parse).
struct RecordRow {
  std::int64_t line;
  double J_lower, L_lower, S_lower, g_lower;
  double J_upper, L_upper, S_upper, g_upper;
  double g_eff, G;
  std::int32_t n_components;
};

// One row per component.
struct ComponentRow {
  std::int64_t line;
  std::int32_t dM;
  double Ml, Mu, shift, strength;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// `given` is the level the transition was made from (null for a line of a
// file): L and S are NaN where its scheme has none.
void LevelColumns(const PyRecord& r, const ExportLevel& l, const PyLevel* given, double& J,
                  double& L, double& S, double& g) {
  if (r.parse_error != nullptr) {
    J = L = S = g = kNaN;
    return;
  }
  J = RatToDouble(l.exact.J);
  L = RatToDouble(l.exact.L);
  S = RatToDouble(l.exact.S);
  if (r.list) {  // a list's level: J and L, S only where it has them
    if (!l.has_j) J = kNaN;
    if (!l.has_ls) L = S = kNaN;
  }
  if (given != nullptr && !given->d.L) L = kNaN;
  if (given != nullptr && !given->d.S) S = kNaN;
  g = l.exact.problem.ok() ? RatToDouble(l.exact.g) : kNaN;
}

template <typename Row>
py::array_t<Row> ArrayOf(const std::vector<Row>& rows) {
  py::array_t<Row> out(static_cast<py::ssize_t>(rows.size()));
  if (!rows.empty()) std::memcpy(out.mutable_data(), rows.data(), sizeof(Row) * rows.size());
  return out;
}

// to_numpy(iterable of Record, components) -> structured array.  The
// records are taken one at a time, so an iterator over a file is never held
// whole.
py::object ToNumpy(const py::iterable& records, bool components) {
  std::vector<RecordRow> rows;
  std::vector<ComponentRow> comps;
  for (py::handle h : records) {
    const PyRecord& r = h.cast<const PyRecord&>();
    if (components) {
      for (const ZeemanComponent& c : r.components) {
        comps.push_back({r.line, c.dM, RatToDouble(c.Ml), RatToDouble(c.Mu),
                         RatToDouble(c.shift), RatToDouble(c.strength)});
      }
      continue;
    }
    RecordRow row{};
    row.line = r.line;
    const PyLevel* lower = r.levels ? &r.levels->first : nullptr;
    const PyLevel* upper = r.levels ? &r.levels->second : nullptr;
    LevelColumns(r, r.lower, lower, row.J_lower, row.L_lower, row.S_lower, row.g_lower);
    LevelColumns(r, r.upper, upper, row.J_upper, row.L_upper, row.S_upper, row.g_upper);
    row.g_eff = HasGEff(r) ? RatToDouble(r.g_eff) : kNaN;
    row.G = HasG(r) ? RatToDouble(r.G) : kNaN;
    row.n_components = static_cast<std::int32_t>(r.components.size());
    rows.push_back(row);
  }
  if (components) return ArrayOf(comps);
  return ArrayOf(rows);
}

std::string ErrorWords(const std::string& reason, const std::string& file, long line) {
  return ErrorText(ParseError(reason, file, line));
}

py::object GOf(const PyLevel& l) {
  return l.d.g ? py::object(Pair(*l.d.g)) : py::object(py::none());
}

py::object OptionalPair(const std::optional<Rat>& r) {
  return r ? py::object(Pair(*r)) : py::object(py::none());
}

}  // namespace
}  // namespace zeeman

PYBIND11_MODULE(_core, m) {
  using namespace zeeman;
  m.doc() = "The compiled core of the zeeman package (use the package, not this module).";
  m.attr("LORENTZ_MILLIANGSTROM") = kLorentzMilliAngstrom;
  PYBIND11_NUMPY_DTYPE(RecordRow, line, J_lower, L_lower, S_lower, g_lower, J_upper, L_upper,
                       S_upper, g_upper, g_eff, G, n_components);
  PYBIND11_NUMPY_DTYPE(ComponentRow, line, dM, Ml, Mu, shift, strength);

  py::class_<PyLevel>(m, "Level")
      .def_readonly("text", &PyLevel::text)
      .def_property_readonly("term", [](const PyLevel& l) {
        return l.has_export ? l.level.term : l.d.term;
      })
      .def_property_readonly("configuration", [](const PyLevel& l) { return l.d.configuration; })
      .def_property_readonly("coupling", [](const PyLevel& l) -> std::string {
        return IsListLevel(l) ? l.level.coupling : CouplingName(l.d.coupling);
      })
      .def_property_readonly("parity", [](const PyLevel& l) -> std::string {
        return IsListLevel(l) ? l.level.parity : ParityName(l.d.parity);
      })
      .def_property_readonly("J", [](const PyLevel& l) {
        return IsListLevel(l) && !l.level.has_j ? py::object(py::none()) : py::object(Pair(l.d.J));
      })
      .def_property_readonly("designation", [](const PyLevel& l) {
        return IsListLevel(l) ? py::object(py::str(l.level.designation)) : py::object(py::none());
      })
      .def_property_readonly("energy", [](const PyLevel& l) {
        return IsListLevel(l) ? py::cast(l.level.energy) : py::object(py::none());
      })
      .def_property_readonly("energy_unit", [](const PyLevel& l) {
        return IsListLevel(l) && l.level.energy ? py::object(py::str(l.level.energy_unit))
                                                : py::object(py::none());
      })
      .def_property_readonly("listed_g", [](const PyLevel& l) {
        return IsListLevel(l) ? py::cast(l.level.listed_g) : py::object(py::none());
      })
      .def_property_readonly("g_source", [](const PyLevel& l) {
        return IsListLevel(l) ? Text(l.level.g_source) : py::object(py::none());
      })
      .def_property_readonly("L", [](const PyLevel& l) { return OptionalPair(l.d.L); })
      .def_property_readonly("S", [](const PyLevel& l) { return OptionalPair(l.d.S); })
      .def_property_readonly("g", &GOf)
      .def_property_readonly("reason", [](const PyLevel& l) {
        return l.d.g ? py::object(py::none()) : py::object(py::str(l.d.reason));
      });

  py::class_<PyRecord>(m, "Record")
      .def_readonly("line", &PyRecord::line)
      .def_property_readonly("text", [](const PyRecord& r) { return py::bytes(r.text); })
      .def_property_readonly("parse_error", &ParseErrorOf)
      .def_property_readonly("error", &ErrorOf)
      .def_property_readonly("format", [](const PyRecord& r) {
        return r.list ? Text(r.list->format) : py::object(py::none());
      })
      .def_property_readonly("species", [](const PyRecord& r) {
        return r.list && !r.list->species.empty() ? py::object(py::str(r.list->species))
                                                  : py::object(py::none());
      })
      .def_property_readonly("wavelength", [](const PyRecord& r) {
        return r.list ? py::cast(r.list->wavelength) : py::object(py::none());
      })
      .def_property_readonly("wavelength_unit", [](const PyRecord& r) {
        return r.list && r.list->wavelength ? py::object(py::str(r.list->wavelength_unit))
                                            : py::object(py::none());
      })
      .def_property_readonly("transition", [](const PyRecord& r) {
        return r.list ? Text(r.list->transition) : py::object(py::none());
      })
      .def_property_readonly("lower", [](const PyRecord& r) {
        return r.levels ? r.levels->first : LevelOfExport(r.lower, r.list.has_value());
      })
      .def_property_readonly("upper", [](const PyRecord& r) {
        return r.levels ? r.levels->second : LevelOfExport(r.upper, r.list.has_value());
      })
      .def_property_readonly("n_components", [](const PyRecord& r) { return r.components.size(); })
      .def("components", &ComponentTuples)
      .def_property_readonly("g_eff", [](const PyRecord& r) {
        return HasGEff(r) ? py::object(Pair(r.g_eff)) : py::object(py::none());
      })
      .def_property_readonly("G", [](const PyRecord& r) {
        return HasG(r) ? py::object(Pair(r.G)) : py::object(py::none());
      })
      .def("runge", &RungeDict)
      .def("json", &JsonOf)
      .def("svg", &SvgOf, py::arg("field_gauss") = py::none(),
           py::arg("wavelength_aa") = py::none())
      .def("shift_values", &ShiftValues)
      .def("delta_lambda", &DeltaLambda, py::arg("field_gauss"), py::arg("wavelength_aa"));

  py::class_<RecordReader>(m, "Reader")
      .def(py::init<const std::string&, const std::string&, std::pair<std::int64_t, std::int64_t>,
                    bool, std::optional<double>>())
      .def_readonly("open_error", &RecordReader::open_error)
      .def_readonly("format", &RecordReader::format)
      .def_readonly("notice", &RecordReader::notice)
      .def_readonly("read_error", &RecordReader::read_error)
      .def("next", &RecordReader::Next)
      .def("close", &RecordReader::Close);

  m.def("parse_gs", &ParseGsText);
  m.def("parse_level", &ParseLevelText);
  m.def("parse_designation", &ParseDesignationText);
  m.def("parse_pair", &ParsePairText);
  m.def("transition", &TransitionOf);
  m.def("to_numpy", &ToNumpy, py::arg("records"), py::arg("components") = false);
  m.def("error_text", &ErrorWords, py::arg("reason"), py::arg("file") = "", py::arg("line") = 0);
}
