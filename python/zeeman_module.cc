// zeeman._core: the program's parsers and exact computation for Python.
//
// Everything physical is the program's own code: the term symbols of --line
// (ParseTermPair, LevelOfTerm), the designations of line lists in every
// coupling (ParseDesignation, LevelG), the spin factor (ParseGs), the files
// the program reads in every format (FileSource of sources/line_source.h:
// the fixed columns and the line lists), the lines they give (line/line.h:
// its levels, pattern, factors and error), their JSON (AppendJson) and the
// published-style figure (FigureInputOfLine, LayoutFigure, FigureSvg).  This
// file only moves their results into Python objects: exact values as
// (numerator, denominator) pairs, which the package's Python glue turns
// into fractions.Fraction, floats as NumPy arrays.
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
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/regime_setup.h"
#include "core/bigrat.h"
#include "core/components.h"
#include "field/paschen_back.h"
#include "core/constants.h"
#include "core/coupling.h"
#include "core/designation.h"
#include "core/rational.h"
#include "core/splitting.h"
#include "core/term.h"
#include "core/transition.h"
#include "figure/figure.h"
#include "figure/figure_out.h"
#include "figure/svg.h"
#include "line/line.h"
#include "select/regions.h"
#include "select/selected_source.h"
#include "select/selection.h"
#include "sinks/json_sink.h"
#include "sinks/mask_sink.h"
#include "sources/line_builder.h"
#include "sources/line_source.h"
#include "sources/lists.h"

namespace py = pybind11;

namespace zeeman {
namespace {

// The words of a level without a factor whose line gives no reason.
constexpr char kNoFactorWords[] = "the level has no Lande factor";
// The words of a level the line does not give (the short format lists none).
constexpr char kNoLevelWords[] = "the line gives no designation of the level";

// One level as the module shows it: the text it was made from, the level in
// its scheme (DesignatedLevel: J, L and S where the scheme has them, the
// factor at the gs it was read with, or the core's reason why it has none)
// and, for an LS level, the line's level at gs = 2, as --json writes it.
struct PyLevel {
  std::string text;
  DesignatedLevel d;
  bool has_export = false;  // an LS level: `level` is set
  LineLevel level;
  bool listed = false;  // a line list's level: `level`'s list data is set
};

// A level read from a line list: its block of the export's level is set.
bool IsListLevel(const PyLevel& l) { return l.listed; }

// The level of a line of a file: LS at gs = 2 for the fixed columns; a
// list's level in its own scheme, at the list's gs.
PyLevel LevelOfLine(const LineLevel& e, bool listed) {
  const LevelDesignation& d = DesignationOf(e);
  PyLevel p;
  p.listed = listed;
  p.text = d.term;
  p.has_export = true;
  p.level = e;
  p.d.term = d.term;
  p.d.J = d.J.value_or(Rat{0, 1});
  p.d.L = d.L.value_or(Rat{0, 1});
  p.d.S = d.S.value_or(Rat{0, 1});
  p.d.momenta.J = p.d.J;
  p.d.momenta.L1 = *p.d.L;
  p.d.momenta.S1 = *p.d.S;
  if (e.g) {  // none for a level the line does not give (the short format's)
    p.d.g = *e.g;
  } else {
    const std::string& why = NoFactorReason(e);
    p.d.reason = !e.designation ? kNoLevelWords : why.empty() ? kNoFactorWords : why;
  }
  if (listed) {
    p.text = d.configuration.empty() ? d.designation : d.configuration + " " + d.designation;
    p.d.configuration = d.configuration;
    if (!(d.L && d.S)) {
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
  BigRat g;
  const Error e = LevelG(p.d.momenta, gs, g);
  if (e.ok()) {
    p.d.g = g;
  } else {
    p.d.g.reset();
    p.d.reason = e.reason;
  }
  return p;
}

// One transition: a line of the model, and the levels it was made from at
// its gs (none for a line of a file).
struct PyRecord {
  Line line;
  std::shared_ptr<const std::pair<PyLevel, PyLevel>> levels;
  bool json_ok = true;  // both levels LS: the record is what --json writes
};

// The words of a line that does not parse, and of one that has no pattern
// (or lacks a part of it).
py::object ParseErrorOf(const PyRecord& r) {
  if (r.line.read) return py::none();
  return py::str(r.line.error.reason);
}

py::object ErrorOf(const PyRecord& r) {
  if (!r.line.read || r.line.error.ok()) return py::none();
  return py::str(r.line.error.reason);
}

py::tuple Pair(Rat r) { return py::make_tuple(r.num, r.den); }

// The fields a list gives of a record besides its levels, by the names
// the JSON gives them (empty for a record not of a list).
py::dict ListedOf(const PyRecord& r) {
  py::dict d;
  if (!r.line.list) return d;
  const ListData& p = *r.line.list;
  const ListedFields& f = p.listed;
  d["listed_g_eff"] = py::cast(p.listed_g_eff);
  d["listed_g_even"] = py::cast(p.listed_g_even);
  d["listed_g_odd"] = py::cast(p.listed_g_odd);
  d["log_gf"] = py::cast(p.log_gf);
  d["damping_rad"] = py::cast(f.damping_rad);
  d["damping_stark"] = py::cast(f.damping_stark);
  d["damping_waals"] = py::cast(f.damping_waals);
  d["depth"] = py::cast(f.depth);
  d["reference"] = f.reference.empty() ? py::object(py::none()) : py::object(py::str(f.reference));
  d["isotope"] = py::cast(f.isotope);
  d["log_isotope_fraction"] = py::cast(f.log_isotope_fraction);
  d["log_hyperfine_fraction"] = py::cast(f.log_hyperfine_fraction);
  d["isotope2"] = py::cast(f.isotope2);
  d["isotope_shift"] = py::cast(f.isotope_shift_mA);
  return d;
}

// An integer of any size as a Python int.
py::object PyInt(const BigInt& v) {
  std::int64_t small = 0;
  if (v.ToInt64(small)) return py::int_(small);
  return py::reinterpret_steal<py::object>(PyLong_FromString(v.Text().c_str(), nullptr, 10));
}

py::tuple Pair(const BigRat& r) {
  if (r.fits()) return Pair(r.small());
  return py::make_tuple(PyInt(r.num()), PyInt(r.den()));
}

py::object Text(const char* s) { return s == nullptr ? py::object(py::none()) : py::str(s); }

Transition PairOf(const TermLevel& lo, const TermLevel& up) {
  return {lo.J, lo.L, lo.S, up.J, up.L, up.S};
}

// The line of a transition from its quantum numbers, as --line makes it:
// LS levels at gs = 2, the report's merged pattern where it has one.
PyRecord RecordOf(const Transition& t, long number, std::string text) {
  PyRecord p;
  Line& line = p.line;
  line.origin.number = number;
  line.origin.format = ListFormat::kTermPairs;
  line.origin.text = std::move(text);
  if (!PlainLevel(t.JL, t.LL, t.SL, {}, line.lower) ||
      !PlainLevel(t.JU, t.LU, t.SU, {}, line.upper)) {
    line.error = ParseError("the quantum numbers are not whole or half-whole");
    return p;
  }
  line.read = true;
  PlainPattern(line, true);
  return p;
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
  if (!r.line.read) return py::make_tuple(py::none(), r.line.error.reason);
  PyLevel l;
  l.text = text;
  l.d = LevelOfTerm(lo, text, RatOf(gs));
  l.has_export = true;
  l.level = r.line.lower;
  if (!l.level.g) {  // the export's reason, as --json words it
    l.d.g.reset();
    l.d.reason = NoFactorReason(l.level);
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
  if (l.d.coupling == Coupling::kLS && l.d.L && l.d.S &&
      PlainLevel(Value(l.d.J), Value(*l.d.L), Value(*l.d.S), {}, l.level)) {
    l.has_export = true;
    auto named = std::make_shared<LevelDesignation>(*l.level.designation);
    named->term = l.d.term + MomentumText(l.d.J);  // the term as written, with its J
    l.level.designation = std::move(named);
    if (!l.level.g) {
      l.d.g.reset();
      l.d.reason = NoFactorReason(l.level);
    }
  }
  return py::make_tuple(l, py::none());
}

// The line's level of a level of any scheme: J and the factor (what the
// components need), L and S where the scheme has them, and the reason why
// there is no factor; its term the export's where it has one.
LineLevel LineLevelOf(const PyLevel& l) {
  auto d = std::make_shared<LevelDesignation>();
  d->read = true;
  d->momenta = l.d.momenta;
  d->coupling = CouplingName(l.d.coupling);
  d->parity = l.d.parity;
  d->term = l.has_export ? DesignationOf(l.level).term : l.d.term;
  d->designation = d->term;
  d->J = l.d.J;
  d->L = l.d.L;
  d->S = l.d.S;
  d->g = l.d.g;
  d->reason = l.d.reason;
  LineLevel out;
  out.g = d->g;
  out.designation = std::move(d);
  return out;
}

// The record of two parsed levels at gs.  Two LS levels at gs = 2 give the
// line --line makes (RecordOf, with the report's Runge pattern); any other
// pair the components and factors from J and the exact g alone.
PyRecord TransitionOfLevels(const PyLevel& lo, const PyLevel& up,
                            std::pair<std::int64_t, std::int64_t> gs_pair,
                            const std::string& text) {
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
    Line& r = p.line;
    r.origin.number = 1;
    r.origin.text = text;
    r.read = true;
    r.lower = LineLevelOf(a);
    r.upper = LineLevelOf(b);
    if (!a.has_export && !a.d.g) {
      r.error = ParseError(a.d.reason);
    } else if (!b.has_export && !b.d.g) {
      r.error = ParseError(b.d.reason);
    }
    PlainPattern(r, false);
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
    l.level = self.line.lower;
    l.text = DesignationOf(l.level).term;
    l.has_export = true;
    l.d = LevelOfTerm(t, l.text, RatOf(gs));
    if (!l.level.g) {
      l.d.g.reset();
      l.d.reason = NoFactorReason(l.level);
    }
    return l;
  };
  return py::make_tuple(TransitionOfLevels(level(lo), level(up), gs, text), py::none());
}

py::list ComponentTuples(const PyRecord& r) {
  py::list out;
  for (const ZeemanComponent& c : ComponentsOf(r.line)) {
    const py::tuple shift = Pair(c.shift);
    out.append(py::make_tuple(c.Ml.num, c.Ml.den, c.Mu.num, c.Mu.den, c.dM, shift[0], shift[1],
                              c.strength.num, c.strength.den, RatToDouble(c.shift),
                              RatToDouble(c.strength)));
  }
  return out;
}

py::object RungeDict(const PyRecord& r) {
  if (!r.line.pattern || !r.line.pattern->runge) return py::none();
  const MergedPattern& p = *r.line.pattern->runge;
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
  std::string out;
  AppendJson(p.line, out);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return py::str(out);
}

// The figure's input from the record, as the program's lines give it
// (figure/figure_out.h): the levels as they were given, or the terms and
// "line N" for a record of a file, with a list's species in Roman numerals
// ("Fe I"); no wavelength or field (svg() gives them).
FigureInput FigureInputOfRecord(const PyRecord& p) {
  FigureNames names;
  if (p.levels) {
    names.lower = p.levels->first.text;
    names.upper = p.levels->second.text;
  } else {
    names.source = "line " + std::to_string(p.line.origin.number);
  }
  if (p.line.list) names.species = SpectrumName(p.line.list->species);
  FigureInput in = FigureInputOfLine(p.line, names);
  in.wavelength.reset();
  in.wavelength_unit.clear();
  in.field_gauss.reset();
  return in;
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

// delta_lambda(field_gauss, wavelength_aa, air): the components' shifts in
// mA, with the index of air for a wavelength in air (core/splitting.h).
py::array_t<double> DeltaLambda(const PyRecord& r, double field_gauss, double wavelength_aa,
                                bool air) {
  const std::vector<ZeemanComponent>& components = ComponentsOf(r.line);
  py::array_t<double> out(static_cast<py::ssize_t>(components.size()));
  auto v = out.mutable_unchecked<1>();
  for (std::size_t i = 0; i < components.size(); ++i) {
    v(static_cast<py::ssize_t>(i)) =
        ShiftMilliA(wavelength_aa, air, field_gauss, RatToDouble(components[i].shift));
  }
  return out;
}

py::array_t<double> ShiftValues(const PyRecord& r) {
  const std::vector<ZeemanComponent>& components = ComponentsOf(r.line);
  py::array_t<double> out(static_cast<py::ssize_t>(components.size()));
  auto v = out.mutable_unchecked<1>();
  for (std::size_t i = 0; i < components.size(); ++i) {
    v(static_cast<py::ssize_t>(i)) = RatToDouble(components[i].shift);
  }
  return out;
}

// The selection of the command line's options (select/selection.h), made
// by MakeSelection from the options' texts and values.
struct PySelection {
  Selection s;
};

// selection(options) -> (PySelection, None), or (None, reason) for an
// option that does not read: the command line's own parsers and words.
// Keys: depth_min, g_min, g_max, default_g (floats), range, element,
// exclude_element, transition (texts), regions ("default", or the text of a
// regions file), regions_name (its name for an error), drop_excluded, mask,
// listed_g, all_species (bools).  Absent or None: not given.
py::tuple MakeSelection(const py::dict& o) {
  const auto has = [&](const char* k) { return o.contains(k) && !o[k].is_none(); };
  const auto text = [&](const char* k) { return o[k].cast<std::string>(); };
  const auto flag = [&](const char* k) { return has(k) && o[k].cast<bool>(); };
  const auto fail = [](const std::string& why) { return py::make_tuple(py::none(), why); };
  PySelection p;
  Selection& s = p.s;
  if (has("depth_min")) s.depth_min = o["depth_min"].cast<double>();
  if (has("g_min")) s.g_min = o["g_min"].cast<double>();
  if (has("g_max")) s.g_max = o["g_max"].cast<double>();
  if (has("default_g")) s.default_g = o["default_g"].cast<double>();
  if (has("range")) {
    WavelengthRange r;
    if (Error e = ParseRange(text("range"), r); !e.ok()) return fail(e.reason);
    s.range = r;
  }
  if (has("element")) {
    if (Error e = ParseElements("element", text("element"), s.elements); !e.ok()) {
      return fail(e.reason);
    }
  }
  if (has("exclude_element")) {
    if (Error e = ParseElements("exclude_element", text("exclude_element"), s.excluded); !e.ok()) {
      return fail(e.reason);
    }
  }
  if (has("transition")) {
    LineKind kind;
    if (Error e = ParseTransition(text("transition"), kind); !e.ok()) return fail(e.reason);
    s.transition = kind;
  }
  if (has("regions")) {
    const std::string regions = text("regions");
    if (regions == "default") {
      s.regions = DefaultRegions();
    } else {
      Result<std::vector<Region>> r = ParseRegions(regions);
      if (!r.ok()) {
        Error e = r.error();
        e.file = has("regions_name") ? text("regions_name") : "regions";
        return fail(ErrorText(e));
      }
      s.regions = std::move(*r);
    }
  }
  s.drop_excluded = flag("drop_excluded");
  if (s.drop_excluded && !s.regions) return fail("drop_excluded needs exclude_regions");
  if (s.g_min && s.g_max && *s.g_min > *s.g_max) return fail("g_min is above g_max");
  if (flag("mask")) {
    s.needs_g = s.depth_needed = true;
    s.listed_g_first = flag("listed_g");
    s.atoms_only = !flag("all_species");
  } else if (s.regions && !s.drop_excluded) {
    return fail("exclude_regions marks lines in a mask only; elsewhere add drop_excluded=True");
  }
  return py::make_tuple(py::cast(std::move(p)), py::none());
}

// A file in any format the program reads (FileSource), one line at a time:
// the format told from the file (or given by its name), the list's options
// gs, listed g and field; through a selection where one is set.
struct RecordReader {
  FileSource source;
  int open_error = 0;
  int read_error = 0;
  std::string format, notice, refusal;
  Selection selection;
  std::unique_ptr<SelectedSource> selected;

  void Select(const PySelection& p) {
    selection = p.s;
    selected = std::make_unique<SelectedSource>(source, selection);
  }
  py::object StopError() const {
    if (!selected || selected->stop_error().ok()) return py::none();
    return py::str(selected->stop_error().reason);
  }
  // The next line through the selection; the GIL released by the caller.
  bool NextLine(Line& line) {
    const bool got = selected ? selected->Next(line) : source.Next(line);
    if (!got) read_error = source.read_error().errnum;
    return got;
  }

  // Opening and reading may block (a FIFO, a slow disk): other Python
  // threads run meanwhile.  `format_name` empty: told from the file.
  RecordReader(const std::string& path, const std::string& format_name,
               std::pair<std::int64_t, std::int64_t> gs, bool listed_g,
               std::optional<double> field_gauss, const std::string& regime = {},
               const std::string& levels = {}, const std::vector<std::string>& energies = {}) {
    ListOptions options;
    options.gs = RatOf(gs);
    options.listed_g = listed_g;
    options.field_G = field_gauss;
    std::optional<ListFormat> given;
    if (!format_name.empty()) given = ParseFormatName(format_name);
    if (!regime.empty()) {
      // The command line's own setup: the levels file, --energies and the
      // list's own levels from a first pass.
      CommandLine cmd;
      cmd.file = path;
      cmd.format = given;
      cmd.gs = options.gs;
      cmd.listed_g = listed_g;
      cmd.field_G = field_gauss;
      cmd.regime = ParseRegimeName(regime);
      cmd.levels = levels;
      cmd.energies = energies;
      const Error e = PrepareRegime(cmd);
      if (!e.ok()) throw py::value_error(ErrorText(e));
      options.regime = cmd.regime_options;
    }
    {
      py::gil_scoped_release unlocked;
      open_error = source.Open(path.c_str(), given, options).errnum;
    }
    if (open_error == 0) {
      format = FormatName(source.format());
      notice = source.notice();
      refusal = source.refusal();
    }
  }
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // One caller at a time: the GIL is let go while a record is read, so
  // Python threads sharing a reader take turns on this lock (taken without
  // the GIL, so that the thread holding it can finish).
  std::mutex lock;

  void Close() {
    py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> held(lock);
    source.Close();
  }

  // The next record, or None at the end (read_error then says whether a
  // read failed).
  py::object Next() {
    if (open_error != 0) return py::none();
    PyRecord record;
    bool got = false;
    {
      py::gil_scoped_release unlocked;
      const std::lock_guard<std::mutex> held(lock);
      got = NextLine(record.line);
    }
    return got ? py::cast(std::move(record)) : py::object(py::none());
  }
};

// A line of a term pair ("5S2 5P3") at each field: the components' Ml, Mu
// (floats), dM, and arrays fields x components of shift and strength, the
// verdicts and their ratios.  A ValueError for a pair that does not parse
// or terms whose energies do not fit them.
py::dict SweepOf(const std::string& pair, const std::vector<double>& lower_energies,
                 const std::vector<double>& upper_energies, const std::vector<double>& fields,
                 double gs) {
  TermLevel lo, up;
  if (const Error e = ParseTermPair(pair, lo, up); !e.ok()) throw py::value_error(e.reason);
  auto twice = [](Real v) { return static_cast<int>(std::lround(2 * v)); };
  const LsTerm lower{twice(lo.L), twice(lo.S), lower_energies.empty() ? std::vector<double>{0} : lower_energies};
  const LsTerm upper{twice(up.L), twice(up.S), upper_energies.empty() ? std::vector<double>{0} : upper_energies};
  Result<FieldSweep> sweep = [&] {
    py::gil_scoped_release unlocked;
    return SweepLine(lower, upper, RatHalves(twice(lo.J)), RatHalves(twice(up.J)), fields, gs);
  }();
  if (!sweep.ok()) throw py::value_error(sweep.error().reason);
  const std::size_t n = fields.size(), k = sweep->size();
  py::array_t<double> shift({n, k}), strength({n, k}), ml(k), mu(k), ratio(n);
  py::array_t<int> dm(k);
  std::memcpy(shift.mutable_data(), sweep->shift.data(), n * k * sizeof(double));
  std::memcpy(strength.mutable_data(), sweep->strength.data(), n * k * sizeof(double));
  py::list verdict;
  for (std::size_t i = 0; i < k; ++i) {
    ml.mutable_at(i) = RatToDouble(sweep->Ml[i]);
    mu.mutable_at(i) = RatToDouble(sweep->Mu[i]);
    dm.mutable_at(i) = sweep->dM[i];
  }
  for (std::size_t f = 0; f < n; ++f) {
    ratio.mutable_at(f) = sweep->verdict[f].ratio;
    verdict.append(FieldRegimeName(sweep->verdict[f].regime));
  }
  py::dict out;
  out["Ml"] = ml;
  out["Mu"] = mu;
  out["dM"] = dm;
  out["shift"] = shift;
  out["strength"] = strength;
  out["ratio"] = ratio;
  out["verdict"] = verdict;
  return out;
}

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
void LevelColumns(const PyRecord& r, const LineLevel& l, const PyLevel* given, double& J,
                  double& L, double& S, double& g) {
  if (!r.line.read) {
    J = L = S = g = kNaN;
    return;
  }
  const LevelDesignation& d = DesignationOf(l);
  J = RatToDouble(d.J.value_or(Rat{0, 1}));
  L = RatToDouble(d.L.value_or(Rat{0, 1}));
  S = RatToDouble(d.S.value_or(Rat{0, 1}));
  if (r.line.list) {  // a list's level: J and L, S only where it has them
    if (!d.J) J = kNaN;
    if (!(d.L && d.S)) L = S = kNaN;
  }
  if (given != nullptr && !given->d.L) L = kNaN;
  if (given != nullptr && !given->d.S) S = kNaN;
  g = l.g ? RatToDouble(*l.g) : kNaN;  // NaN where the line gives no level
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
      for (const ZeemanComponent& c : ComponentsOf(r.line)) {
        comps.push_back({r.line.origin.number, c.dM, RatToDouble(c.Ml), RatToDouble(c.Mu),
                         RatToDouble(c.shift), RatToDouble(c.strength)});
      }
      continue;
    }
    RecordRow row{};
    row.line = r.line.origin.number;
    const PyLevel* lower = r.levels ? &r.levels->first : nullptr;
    const PyLevel* upper = r.levels ? &r.levels->second : nullptr;
    LevelColumns(r, r.line.lower, lower, row.J_lower, row.L_lower, row.S_lower, row.g_lower);
    LevelColumns(r, r.line.upper, upper, row.J_upper, row.L_upper, row.S_upper, row.g_upper);
    row.g_eff = r.line.g_eff ? RatToDouble(*r.line.g_eff) : kNaN;
    row.G = r.line.G ? RatToDouble(*r.line.G) : kNaN;
    row.n_components = static_cast<std::int32_t>(ComponentsOf(r.line).size());
    rows.push_back(row);
  }
  if (components) return ArrayOf(comps);
  return ArrayOf(rows);
}

// mask(reader) -> dict: the mask of the reader's lines through its
// selection (set with mask=True): "text" the file as --mask writes it,
// "report" the closing lines, "unread" the (line, reason) of the records
// that could not be read, "stop" the refusal of a list without depths (then
// no text), "read_error" an errno.
py::dict MaskOf(RecordReader& r) {
  py::dict out;
  std::string text;
  MaskSink sink(text, r.selection);
  std::vector<std::pair<long, std::string>> unread;
  {
    py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> held(r.lock);
    Line line;
    while (r.open_error == 0 && r.NextLine(line)) {
      if (!line.read) unread.emplace_back(line.origin.number, line.error.reason);
      (void)sink.Put(line);
    }
    (void)sink.End();
  }
  out["stop"] = r.StopError();
  out["read_error"] = r.read_error;
  out["unread"] = unread;
  if (!out["stop"].is_none()) return out;
  out["text"] = text;
  out["report"] = r.selected ? MaskReport(sink.summary(), r.selected->counts()) : std::string();
  return out;
}

// The columns of a table of records (the glue's read(table=...)): floats
// as NumPy arrays (NaN where a value does not exist), texts as lists, the
// errors as texts or None; with `exact`, the exact factors as (numerator,
// denominator) or None.  One table of columns makes every row.
double Num(const std::optional<double>& v) { return v ? *v : kNaN; }
double NumOf(const std::optional<BigRat>& v) { return v ? RatToDouble(*v) : kNaN; }

struct FloatColumn {
  const char* name;
  double (*of)(const Line&);
};
const FloatColumn kFloatColumns[] = {
    {"element", [](const Line& l) {
       const std::optional<ElementCode> e = l.list ? ElementOf(l.list->species) : std::nullopt;
       return e ? e->code() : kNaN;
     }},
    {"wavelength", [](const Line& l) { return l.list ? Num(l.list->wavelength) : kNaN; }},
    {"wavelength_A", [](const Line& l) { return l.list ? Num(l.list->wavelength_A) : kNaN; }},
    {"E_lower", [](const Line& l) { return Num(l.lower.energy); }},
    {"E_upper", [](const Line& l) { return Num(l.upper.energy); }},
    {"log_gf", [](const Line& l) { return l.list ? Num(l.list->log_gf) : kNaN; }},
    {"depth", [](const Line& l) { return l.list ? Num(l.list->listed.depth) : kNaN; }},
    {"J_lower", [](const Line& l) { return NumOf(DesignationOf(l.lower).J); }},
    {"J_upper", [](const Line& l) { return NumOf(DesignationOf(l.upper).J); }},
    {"g_lower", [](const Line& l) { return l.read ? NumOf(l.lower.g) : kNaN; }},
    {"g_upper", [](const Line& l) { return l.read ? NumOf(l.upper.g) : kNaN; }},
    {"listed_g_lower", [](const Line& l) { return Num(l.lower.listed_g); }},
    {"listed_g_upper", [](const Line& l) { return Num(l.upper.listed_g); }},
    {"listed_g_eff", [](const Line& l) { return l.list ? Num(l.list->listed_g_eff) : kNaN; }},
    {"g_eff", [](const Line& l) { return NumOf(l.g_eff); }},
    {"G", [](const Line& l) { return NumOf(l.G); }},
};

struct TextColumn {
  const char* name;
  std::string (*of)(const Line&);
};
std::string MediumOf(const std::string& unit) {
  if (unit.find("air") != std::string::npos) return "air";
  if (unit.find("vacuum") != std::string::npos || unit == "cm⁻¹") return "vacuum";
  return "";
}
const TextColumn kTextColumns[] = {
    {"format", [](const Line& l) { return std::string(FormatName(l.origin.format)); }},
    {"species", [](const Line& l) { return l.list ? l.list->species : std::string(); }},
    {"wavelength_unit", [](const Line& l) { return l.list ? l.list->wavelength_unit : std::string(); }},
    {"medium", [](const Line& l) { return l.list ? MediumOf(l.list->wavelength_unit) : std::string(); }},
    {"energy_unit", [](const Line& l) {
       return !l.lower.energy_unit.empty() ? l.lower.energy_unit : l.upper.energy_unit;
     }},
    {"transition", [](const Line& l) {
       return std::string(l.list && l.read ? LineKindName(l.list->kind) : "");
     }},
};

struct ExactColumn {
  const char* name;
  const std::optional<BigRat>* (*of)(const Line&);
};
const ExactColumn kExactColumns[] = {
    {"g_lower_exact", [](const Line& l) { return l.read ? &l.lower.g : nullptr; }},
    {"g_upper_exact", [](const Line& l) { return l.read ? &l.upper.g : nullptr; }},
    {"g_eff_exact", [](const Line& l) { return &l.g_eff; }},
    {"G_exact", [](const Line& l) { return &l.G; }},
};

// The line's error (parse: why it was not read), or None.
py::object ErrorOrNone(const Line& l, bool parse) {
  if (parse ? l.read : (!l.read || l.error.ok())) return py::none();
  return py::str(l.error.reason);
}

py::dict TableColumns(const py::iterable& records, bool exact) {
  std::vector<std::int64_t> line;
  std::vector<std::vector<double>> floats(std::size(kFloatColumns));
  std::vector<py::list> texts(std::size(kTextColumns)), exacts(std::size(kExactColumns));
  py::list error, parse_error;
  for (py::handle h : records) {
    const Line& l = h.cast<const PyRecord&>().line;
    line.push_back(l.origin.number);
    for (std::size_t c = 0; c < floats.size(); ++c) floats[c].push_back(kFloatColumns[c].of(l));
    for (std::size_t c = 0; c < texts.size(); ++c) texts[c].append(kTextColumns[c].of(l));
    error.append(ErrorOrNone(l, false));
    parse_error.append(ErrorOrNone(l, true));
    for (std::size_t c = 0; exact && c < exacts.size(); ++c) {
      const std::optional<BigRat>* v = kExactColumns[c].of(l);
      exacts[c].append(v != nullptr && *v ? py::object(Pair(**v)) : py::object(py::none()));
    }
  }
  py::dict out;
  out["line"] = ArrayOf(line);
  for (std::size_t c = 0; c < texts.size(); ++c) out[kTextColumns[c].name] = texts[c];
  for (std::size_t c = 0; c < floats.size(); ++c) out[kFloatColumns[c].name] = ArrayOf(floats[c]);
  out["error"] = error;
  out["parse_error"] = parse_error;
  for (std::size_t c = 0; exact && c < exacts.size(); ++c) out[kExactColumns[c].name] = exacts[c];
  return out;
}

std::string ErrorWords(const std::string& reason, const std::string& file, long line) {
  return ErrorText(ParseError(reason, file, line));
}

py::object GOf(const PyLevel& l) {
  return l.d.g ? py::object(Pair(*l.d.g)) : py::object(py::none());
}

py::object OptionalPair(const std::optional<BigRat>& r) {
  return r ? py::object(Pair(*r)) : py::object(py::none());
}

}  // namespace
}  // namespace zeeman

PYBIND11_MODULE(_core, m) {
  using namespace zeeman;
  m.doc() = "The compiled core of the zeeman package (use the package, not this module).";
  m.attr("LORENTZ_MILLIANGSTROM") = kLorentzMilliAngstromPerGauss;
  PYBIND11_NUMPY_DTYPE(RecordRow, line, J_lower, L_lower, S_lower, g_lower, J_upper, L_upper,
                       S_upper, g_upper, g_eff, G, n_components);
  PYBIND11_NUMPY_DTYPE(ComponentRow, line, dM, Ml, Mu, shift, strength);

  py::class_<PyLevel>(m, "Level")
      .def_readonly("text", &PyLevel::text)
      .def_property_readonly("term", [](const PyLevel& l) {
        return l.has_export ? DesignationOf(l.level).term : l.d.term;
      })
      .def_property_readonly("configuration", [](const PyLevel& l) { return l.d.configuration; })
      .def_property_readonly("coupling", [](const PyLevel& l) -> std::string {
        return IsListLevel(l) ? DesignationOf(l.level).coupling : CouplingName(l.d.coupling);
      })
      .def_property_readonly("parity", [](const PyLevel& l) -> std::string {
        return IsListLevel(l) ? ParityText(l.level) : ParityName(l.d.parity);
      })
      .def_property_readonly("J", [](const PyLevel& l) {
        return IsListLevel(l) && !DesignationOf(l.level).J ? py::object(py::none())
                                                            : py::object(Pair(l.d.J));
      })
      .def_property_readonly("designation", [](const PyLevel& l) {
        return IsListLevel(l) ? py::object(py::str(DesignationOf(l.level).designation))
                              : py::object(py::none());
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
      .def_property_readonly("hyperfine_shift", [](const PyLevel& l) {
        return IsListLevel(l) ? py::cast(l.level.hyperfine_shift_mK) : py::object(py::none());
      })
      .def_property_readonly("nlte_index", [](const PyLevel& l) {
        return IsListLevel(l) ? py::cast(l.level.nlte_index) : py::object(py::none());
      })
      .def_property_readonly("listed_g_check", [](const PyLevel& l) {
        return IsListLevel(l) ? Text(ListedCheckName(l.level.listed_g_check))
                              : py::object(py::none());
      })
      .def_property_readonly("L", [](const PyLevel& l) { return OptionalPair(l.d.L); })
      .def_property_readonly("S", [](const PyLevel& l) { return OptionalPair(l.d.S); })
      .def_property_readonly("g", &GOf)
      .def_property_readonly("reason", [](const PyLevel& l) {
        return l.d.g ? py::object(py::none()) : py::object(py::str(l.d.reason));
      });

  py::class_<PyRecord>(m, "Record")
      .def_property_readonly("line", [](const PyRecord& r) { return r.line.origin.number; })
      .def_property_readonly("text", [](const PyRecord& r) { return py::bytes(r.line.origin.text); })
      .def_property_readonly("parse_error", &ParseErrorOf)
      .def_property_readonly("error", &ErrorOf)
      .def_property_readonly("note", [](const PyRecord& r) {
        return r.line.note.empty() ? py::object(py::none()) : py::object(py::str(r.line.note));
      })
      .def("listed", &ListedOf)
      .def_property_readonly("format", [](const PyRecord& r) {
        return r.line.list ? Text(FormatName(r.line.origin.format)) : py::object(py::none());
      })
      .def_property_readonly("species", [](const PyRecord& r) {
        const std::optional<ListData>& list = r.line.list;
        return list && !list->species.empty() ? py::object(py::str(list->species))
                                              : py::object(py::none());
      })
      .def_property_readonly("wavelength", [](const PyRecord& r) {
        return r.line.list ? py::cast(r.line.list->wavelength) : py::object(py::none());
      })
      .def_property_readonly("wavelength_unit", [](const PyRecord& r) {
        const std::optional<ListData>& list = r.line.list;
        return list && list->wavelength ? py::object(py::str(list->wavelength_unit))
                                        : py::object(py::none());
      })
      .def_property_readonly("transition", [](const PyRecord& r) {
        return r.line.list ? Text(LineKindName(r.line.list->kind)) : py::object(py::none());
      })
      .def_property_readonly("listed_g_swapped", [](const PyRecord& r) {
        return r.line.list ? py::cast(r.line.list->listed_g_swapped) : py::object(py::none());
      })
      .def_property_readonly("lower", [](const PyRecord& r) {
        return r.levels ? r.levels->first : LevelOfLine(r.line.lower, r.line.list.has_value());
      })
      .def_property_readonly("upper", [](const PyRecord& r) {
        return r.levels ? r.levels->second : LevelOfLine(r.line.upper, r.line.list.has_value());
      })
      .def_property_readonly("n_components",
                             [](const PyRecord& r) { return ComponentsOf(r.line).size(); })
      .def("components", &ComponentTuples)
      .def_property_readonly("g_eff", [](const PyRecord& r) {
        return r.line.g_eff ? py::object(Pair(*r.line.g_eff)) : py::object(py::none());
      })
      .def_property_readonly("G", [](const PyRecord& r) {
        return r.line.G ? py::object(Pair(*r.line.G)) : py::object(py::none());
      })
      .def("runge", &RungeDict)
      .def("json", &JsonOf)
      .def("svg", &SvgOf, py::arg("field_gauss") = py::none(),
           py::arg("wavelength_aa") = py::none())
      .def("shift_values", &ShiftValues)
      .def("delta_lambda", &DeltaLambda, py::arg("field_gauss"), py::arg("wavelength_aa"),
           py::arg("air") = false);

  py::class_<RecordReader>(m, "Reader")
      .def(py::init<const std::string&, const std::string&, std::pair<std::int64_t, std::int64_t>,
                    bool, std::optional<double>, const std::string&, const std::string&,
                    const std::vector<std::string>&>(),
           py::arg("path"), py::arg("format"), py::arg("gs"), py::arg("listed_g"),
           py::arg("field_gauss"), py::arg("regime") = "", py::arg("levels") = "",
           py::arg("energies") = std::vector<std::string>{})
      .def_readonly("open_error", &RecordReader::open_error)
      .def_readonly("format", &RecordReader::format)
      .def_readonly("notice", &RecordReader::notice)
      .def_readonly("refusal", &RecordReader::refusal)
      .def_readonly("read_error", &RecordReader::read_error)
      .def("next", &RecordReader::Next)
      .def("select", &RecordReader::Select)
      .def_property_readonly("stop_error", &RecordReader::StopError)
      .def("close", &RecordReader::Close);
  py::class_<PySelection>(m, "Selection");
  m.def("selection", &MakeSelection);
  m.def("mask", &MaskOf);
  m.def("table_columns", &TableColumns, py::arg("records"), py::arg("exact") = false);
  m.def("element_symbol", [](int z) { return std::string(ElementSymbol(z)); });

  m.def("milli_a_per_gauss", &MilliAPerGauss, py::arg("wavelength_aa"), py::arg("air"));
  m.def("sweep", &SweepOf, py::arg("pair"), py::arg("lower_energies"), py::arg("upper_energies"),
        py::arg("fields_gauss"), py::arg("gs"));
  m.def("parse_gs", &ParseGsText);
  m.def("parse_level", &ParseLevelText);
  m.def("parse_designation", &ParseDesignationText);
  m.def("parse_pair", &ParsePairText);
  m.def("transition", &TransitionOfLevels);
  m.def("to_numpy", &ToNumpy, py::arg("records"), py::arg("components") = false);
  m.def("error_text", &ErrorWords, py::arg("reason"), py::arg("file") = "", py::arg("line") = 0);
}
