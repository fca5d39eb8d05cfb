/*
 * Works out how a line's levels behave at a given field: it judges the regime and, where the
 * weak-field pattern does not serve, computes the components from the energies of whole terms. The
 * Add functions run first and fill the tables of RegimeOptions from a levels file, the list's own
 * lines and the command line; ApplyRegime then only reads them. It sends a line to the hydrogenic
 * or the multiplet path, and both take computed lines from a memo of their thread. What cannot be
 * done is no Error there but a reason in the FieldPattern attached to the line.
 */
#include "sources/field_regime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/constants.h"
#include "core/designation.h"
#include "sources/levels_file.h"
#include "sources/list_fields.h"

namespace zeeman {

namespace {

// Stands between the parts of a key, so that a configuration and a symbol cannot run together into
// another pair's key.
constexpr char kSep = '\x1f';

std::string NoBlanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

// Whole numbers for whole and half-integral values: 2 gives 4 and 5/2 gives 5. The fraction must
// be in lowest terms.
int TwiceJ(Rat J) { return static_cast<int>(J.den == 1 ? 2 * J.num : J.num); }

// The symbol with its prefix letters taken off ("z5F*" -> "5F*").
std::string_view WithoutPrefix(std::string_view symbol) {
  std::size_t i = 0;
  while (i < symbol.size() && symbol[i] >= 'a' && symbol[i] <= 'z') ++i;
  return symbol.substr(i);
}

// "5P" of L and S.
std::string MultipletKey(Rat L, Rat S) {
  static const char kLetters[] = "SPDFGHIKLMNOQRTUV";
  // The multiplicity 2S + 1: S = 2 gives 5, and S = 3/2, with numerator 3, gives 4.
  const long mult = S.den == 1 ? 2 * S.num + 1 : S.num + 1;
  // The letters above end at L = 16; anything else has no key.
  if (L.den != 1 || L.num < 0 || L.num > 16) return {};
  return std::to_string(mult) + kLetters[L.num];
}

std::optional<double> EnergyCm(const LineLevel& l) {
  if (!l.energy || !std::isfinite(*l.energy)) return std::nullopt;
  // Energies in eV are turned into wavenumbers; one in another unit is taken as it stands.
  if (l.energy_unit.rfind("eV", 0) == 0) return *l.energy / kElectronVoltPerWavenumber;
  return *l.energy;
}

// A list's term: its species, configuration and symbol, or where the
// designation is no bare symbol (a gfall label, "3d7 4s a5F") of LS
// coupling, the designation itself.
std::string ListTermText(const LevelDesignation& d) {
  // The fallback keeps labels that TermSymbolKey cannot read apart from each other; an empty text
  // means the level has no term to file it under.
  std::string symbol = TermSymbolKey(d.designation);
  if (symbol.empty() && d.L && d.S) symbol = NoBlanks(d.designation);
  return symbol;
}

std::string ListKey(const Line& line, const LevelDesignation& d) {
  // The species is part of the key because a list may mix species whose terms share a
  // configuration and symbol.
  return line.list->species + kSep + NoBlanks(d.configuration) + kSep + ListTermText(d);
}

// A term's levels and the name of where they came from, or null.
struct Found {
  // Points into a table of the options, so it holds only while that table is unchanged.
  const TermLevels* levels = nullptr;
  const char* source = nullptr;
};

const TermLevels* Lookup(const std::unordered_map<std::string, TermLevels>& table,
                         const std::string& key) {
  const auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

bool UsesLevelsFile(const RegimeOptions& o, const Line& line) {
  // An empty species lets the levels file serve every line.
  return o.levels_species.empty() || NoBlanks(o.levels_species) == NoBlanks(line.list->species);
}

// The levels file's term of a level.
const TermLevels* InLevelsFile(const RegimeOptions& o, const Line& line, const LevelDesignation& d) {
  if (!UsesLevelsFile(o, line)) return nullptr;
  const std::string symbol = TermSymbolKey(d.designation);
  if (symbol.empty()) return nullptr;
  // Configuration and symbol together come first; the symbol alone is the weaker match.
  if (const TermLevels* t = Lookup(o.levels, NoBlanks(d.configuration) + kSep + symbol)) return t;
  // A line with a configuration the table does not have takes the symbol
  // where the table has it once; a line without one (a term pair) the
  // symbol's lowest term.
  if (!NoBlanks(d.configuration).empty() && o.ambiguous.count(symbol) != 0) return nullptr;
  return Lookup(o.levels_by_symbol, symbol);
}

Found FindTerm(const RegimeOptions& o, const Line& line, const LevelDesignation& d) {
  // The order is the precedence: the levels file, then the list, then the command line. The last
  // is matched by L and S alone, so one entry serves each term of that multiplet, whatever its
  // prefix or parity.
  if (const TermLevels* t = InLevelsFile(o, line, d)) return {t, "levels"};
  if (const TermLevels* t = Lookup(o.list, ListKey(line, d))) return {t, "list"};
  if (d.L && d.S) {
    if (const TermLevels* t = Lookup(o.command, MultipletKey(*d.L, *d.S))) return {t, "command line"};
  }
  return {};
}

// The term of an LS level with the energies of all its J, or why not.
struct TermResult {
  LsTerm term;
  const char* source = nullptr;  // null: one level, none needed
  std::string missing;           // why the energies are not known; empty when they are
};

TermResult TermOf(const RegimeOptions& o, const Line& line, const LevelDesignation& d,
                  const char* side) {
  TermResult r;
  r.term.twice_L = TwiceJ(*d.L);
  r.term.twice_S = TwiceJ(*d.S);
  const int count = JCount(r.term.twice_L, r.term.twice_S);
  // A term with a single J has no spacing to know, so its energy is set to 0 and no table is
  // asked.
  if (count == 1) {
    r.term.energy = {0};
    return r;
  }
  const Found f = FindTerm(o, line, d);
  // J runs from |L - S| upwards in steps of 1, here doubled: for 5P, with twice_L 2 and twice_S 4,
  // tJ is 2, 4, 6 and J is 1, 2, 3.
  const int jmin = std::abs(r.term.twice_L - r.term.twice_S);
  std::string absent;
  for (int k = 0; k < count; ++k) {
    const int tJ = jmin + 2 * k;
    const auto it = f.levels ? f.levels->energy.find(tJ) : std::map<int, double>::const_iterator();
    if (f.levels && it != f.levels->energy.end()) {
      // Energies are stored by position in rising J. A missing one leaves no gap, so the term may
      // be used only where `missing` is empty.
      r.term.energy.push_back(it->second);
    } else {
      absent += absent.empty() ? "" : ", ";
      absent += RatText(RatHalves(tJ));
    }
  }
  if (!absent.empty()) {
    r.missing = std::string("the energies of the ") + side + " term's levels J = " + absent +
                " are not known";
  }
  r.source = f.source;
  return r;
}

// The nuclear charge of a hydrogenic species ("H 1", "He 2"), or 0.
int HydrogenicCharge(std::string_view species) {
  static const char* const kElements[] = {"H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne",
                                          "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca",
                                          "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn"};
  const std::vector<std::string_view> words = ListWords(species);
  if (words.size() != 2) return 0;
  const std::optional<double> stage = ListNumber(words[1]);
  for (int z = 1; z <= 30; ++z) {
    // The ionisation number must equal the nuclear charge, which leaves one electron: "He 2" gives
    // 2 and "He 1" gives 0.
    if (words[0] == kElements[z - 1]) return stage && *stage == z ? z : 0;
  }
  return 0;
}

// n of a hydrogenic level "n=3", or 0.
int ShellOf(const LevelDesignation& d) {
  const std::string t = NoBlanks(d.designation);
  if (t.rfind("n=", 0) != 0 || t.size() < 3) return 0;
  int n = 0;
  for (std::size_t i = 2; i < t.size(); ++i) {
    // The bound is tested before each step, so n cannot overflow however many digits follow.
    if (t[i] < '0' || t[i] > '9' || n > 1000) return 0;
    n = n * 10 + (t[i] - '0');
  }
  return n;
}

bool Hydrogenic(const LevelDesignation& d) {
  return d.read && d.momenta.coupling == Coupling::kHydrogenic;
}

// The lines at the field already computed by this thread, by their terms,
// J, field and gs (a list repeats its multiplets' lines and terms): at most
// kKeptLines, emptied when full.
constexpr std::size_t kKeptLines = 4096;

// A failure is kept with its reason too, so a term pair that cannot be solved is not tried again
// for each line.
struct KeptLine {
  bool ok = false;
  FieldLine line;
  std::string reason;
};

template <class Compute>
const KeptLine& Kept(const std::string& key, Compute compute) {
  // Each caller's lambda is a type of its own, so each has its own table with its own limit. The
  // reference returned lasts until a later call empties that table, so callers copy the line out.
  thread_local std::unordered_map<std::string, KeptLine> kept;
  if (const auto it = kept.find(key); it != kept.end()) return it->second;
  if (kept.size() >= kKeptLines) kept.clear();
  KeptLine k;
  Result<FieldLine> got = compute();
  k.ok = got.ok();
  if (k.ok) {
    k.line = std::move(*got);
  } else {
    k.reason = got.error().reason;
  }
  return kept.emplace(key, std::move(k)).first->second;
}

template <class T>
void Append(std::string& key, const T& v) {
  // Takes the value's raw bytes, so doubles must agree bit for bit to share an entry. A type with
  // padding would not do, as equal values could then give different keys.
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string TermsKey(const LsTerm& a, const LsTerm& b, Rat Jl, Rat Ju, double B, double gs) {
  std::string key;
  for (const LsTerm* t : {&a, &b}) {
    // L and S come before the energies and fix how many follow, which keeps the two terms' bytes
    // from being read in another way.
    Append(key, t->twice_L);
    Append(key, t->twice_S);
    for (double e : t->energy) Append(key, e);
  }
  Append(key, Jl);
  Append(key, Ju);
  Append(key, B);
  Append(key, gs);
  return key;
}

Result<FieldLine> SolvedLine(const LsTerm& lower, const LsTerm& upper, Rat Jl, Rat Ju, double B,
                             double gs) {
  // Both whole terms are solved at the field, since it mixes levels of different J; the line's own
  // two J then pick its part.
  const Result<TermInField> sl = SolveTerm(lower, B, gs), su = SolveTerm(upper, B, gs);
  if (!sl.ok()) return sl.error();
  if (!su.ok()) return su.error();
  return MultipletLine(*sl, *su, Jl, Ju);
}

void HydrogenicPattern(const RegimeOptions& o, double B, double gs, const Line& line,
                       FieldPattern& f) {
  f.hydrogenic = true;
  const int Z = HydrogenicCharge(line.list->species);
  int nl = ShellOf(DesignationOf(line.lower)), nu = ShellOf(DesignationOf(line.upper));
  // The shells are put in order here, so it does not matter which level the line calls the lower.
  if (nl > nu) std::swap(nl, nu);
  if (Z == 0) {
    f.reason = "the species is not hydrogenic (one electron)";
    return;
  }
  if (nl < 1 || nu <= nl || nu > kMaxShell) {
    f.reason = "the shells are not 1 <= n_lower < n_upper <= 60";
    return;
  }
  f.energies = "Dirac";
  // Compares the size of the Zeeman splitting with the spacing the energies give for these shells.
  f.verdict = VerdictOfRatio(kLorentzWavenumber * B / HydrogenicSpacing(nl, nu, Z));
  Result<double> weak = HydrogenicGEff(nl, nu, Z, gs);
  // Kept for either regime; where it cannot be had it stays unset, and the pattern is still made.
  if (weak.ok()) f.blend_g_eff = *weak;
  // In auto, anything other than a weak verdict takes the full calculation, so in-between fields
  // do too.
  const bool strong = o.mode == RegimeMode::kPaschenBack ||
                      (o.mode == RegimeMode::kAuto && f.verdict->regime != FieldRegime::kWeak);
  std::string key = "H";
  for (int v : {nl, nu, Z}) Append(key, v);
  // The weak pattern is computed at field 0, so the key holds 0 as well and one entry serves that
  // line at every weak field.
  Append(key, strong ? B : 0.0);
  Append(key, gs);
  const KeptLine& blend = Kept(key, [&] { return HydrogenicLine(nl, nu, Z, strong ? B : 0, gs); });
  if (!blend.ok) {
    f.reason = blend.reason;
    return;
  }
  f.regime = strong ? Regime::kPaschenBack : Regime::kWeakField;
  f.line = blend.line;
  f.sums_differ = GroupSumsDiffer(f.line);
}

void MultipletPattern(const RegimeOptions& o, double B, double gs, const Line& line,
                      FieldPattern& f) {
  const LevelDesignation& lo = DesignationOf(line.lower);
  const LevelDesignation& up = DesignationOf(line.upper);
  const TermResult tl = TermOf(o, line, lo, "lower"), tu = TermOf(o, line, up, "upper");
  // Names the lower term's source where it has one, else the upper's. With both null and nothing
  // missing, each term has a single level.
  f.energies = tl.source ? tl.source : tu.source ? tu.source : "one level";
  if (!tl.missing.empty() || !tu.missing.empty()) {
    f.reason = !tl.missing.empty() ? tl.missing : tu.missing;
    if (!tl.missing.empty() && !tu.missing.empty()) f.reason += "; " + tu.missing;
    f.energies = nullptr;
    return;
  }
  // The verdict and terms are set before the weak case returns, so a weak line still has them; the
  // levels diagram is drawn from these terms.
  f.verdict = VerdictOf(tl.term, tu.term, B);
  f.lower_term = tl.term;
  f.upper_term = tu.term;
  const bool strong = o.mode == RegimeMode::kPaschenBack ||
                      (o.mode == RegimeMode::kAuto && f.verdict->regime != FieldRegime::kWeak);
  // The regime and line of `f` are left untouched here: a weak multiplet needs no solved terms.
  if (!strong) return;
  // The options have made sure of both J: ApplyRegime calls this function only where L, S and J
  // are there for both levels.
  const KeptLine& got = Kept(TermsKey(tl.term, tu.term, *lo.J, *up.J, B, gs), [&] {
    return SolvedLine(tl.term, tu.term, *lo.J, *up.J, B, gs);
  });
  if (!got.ok) {
    f.reason = got.reason;
    return;
  }
  f.regime = Regime::kPaschenBack;
  f.line = got.line;
  f.sums_differ = GroupSumsDiffer(f.line);
}

std::optional<double> ObservedG(const RegimeOptions& o, const Line& line, const LevelDesignation& d) {
  if (!d.J) return std::nullopt;
  // Only the levels file is asked, since the other two sources store no Landé factors.
  const TermLevels* t = InLevelsFile(o, line, d);
  if (t == nullptr) return std::nullopt;
  const auto it = t->lande.find(TwiceJ(*d.J));
  if (it == t->lande.end()) return std::nullopt;
  return it->second;
}

void AddLevel(std::unordered_map<std::string, TermLevels>& table, const std::string& key, int tJ,
              std::optional<double> energy, std::optional<double> lande) {
  TermLevels& t = table[key];
  // emplace keeps the first value met for a J; a later one for the same level changes nothing.
  if (energy) t.energy.emplace(tJ, *energy);
  if (lande) t.lande.emplace(tJ, *lande);
}

}  // namespace

std::optional<RegimeMode> ParseRegimeName(std::string_view name) {
  if (name == "weak") return RegimeMode::kWeak;
  if (name == "paschen-back") return RegimeMode::kPaschenBack;
  if (name == "auto") return RegimeMode::kAuto;
  return std::nullopt;
}

std::string TermSymbolKey(std::string_view term) {
  // Prefix letters stay in the key and whatever follows the term letter goes, apart from its
  // parity: "z 5Fo2" gives "z5F*".
  const std::string t = NoBlanks(term);
  std::size_t i = 0;
  while (i < t.size() && t[i] >= 'a' && t[i] <= 'z') ++i;
  const std::size_t digits = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  // One or two digits and then a term letter must follow the prefix, otherwise the text is no LS
  // symbol and the key is empty.
  if (i == digits || i - digits > 2 || i >= t.size()) return {};
  if (std::string_view("SPDFGHIKLMNOQRTUV").find(t[i]) == std::string_view::npos) return {};
  std::string key = t.substr(0, i + 1);
  const std::string_view rest = std::string_view(t).substr(i + 1);
  // The three ways of marking odd parity become one, so that files which write it differently
  // still match.
  if (!rest.empty() && (rest[0] == '*' || rest[0] == 'o' || rest.rfind("°", 0) == 0)) key += '*';
  return key;
}

Error AddLevelsText(std::string_view text, RegimeOptions& options) {
  Result<std::vector<LevelsRow>> rows = ParseLevelsText(text);
  if (!rows.ok()) return rows.error();
  // Each symbol's configurations, and the lowest energy of each term.
  std::unordered_map<std::string, std::vector<std::string>> configs_of;
  std::unordered_map<std::string, double> lowest;
  for (const LevelsRow& row : *rows) {
    const std::string symbol = TermSymbolKey(row.term);
    Rat J;
    // Rows without an LS symbol or a readable J are skipped, not refused, so a file may hold other
    // couplings beside these.
    if (symbol.empty() || !ParseJ(row.j, J).ok()) continue;
    const std::string config = NoBlanks(row.configuration);
    const std::string key = config + kSep + symbol;
    AddLevel(options.levels, key, TwiceJ(J), row.energy, row.lande);
    std::vector<std::string>& configs = configs_of[symbol];
    // Each term is listed once, in the order first met, though it has a row for each J.
    if (std::find(configs.begin(), configs.end(), key) == configs.end()) configs.push_back(key);
    if (row.energy) {
      const auto [it, fresh] = lowest.emplace(key, *row.energy);
      // The lowest over all J stands for the term when terms of one symbol are compared.
      if (!fresh) it->second = std::min(it->second, *row.energy);
    }
  }
  for (const auto& [symbol, keys] : configs_of) {
    if (keys.size() > 1) options.ambiguous.insert(symbol);
    const std::string* best = &keys.front();
    for (const std::string& k : keys) {
      const auto a = lowest.find(k), b = lowest.find(*best);
      // A term with an energy beats one with none, and a tie keeps the one met first.
      if (a != lowest.end() && (b == lowest.end() || a->second < b->second)) best = &k;
    }
    // The whole term is copied, so this runs after all rows have been read; a copy made earlier
    // would lack the later levels.
    options.levels_by_symbol[symbol] = options.levels.at(*best);
  }
  return {};
}

void AddListLevels(const Line& line, RegimeOptions& options) {
  if (!line.read || !line.list) return;
  // Each line gives at most one J of each of its two terms. A term becomes complete through other
  // lines, so the list must be gone through before ApplyRegime relies on it.
  for (const LineLevel* l : {&line.lower, &line.upper}) {
    const LevelDesignation& d = DesignationOf(*l);
    const std::optional<double> e = EnergyCm(*l);
    if (!d.read || !d.J || !e || ListTermText(d).empty()) continue;
    AddLevel(options.list, ListKey(line, d), TwiceJ(*d.J), e, std::nullopt);
  }
}

Error AddEnergiesText(std::string_view text, RegimeOptions& options) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return ParseError("it is not TERM=E1,E2,...");
  const std::string symbol = TermSymbolKey(text.substr(0, eq));
  // The prefix is dropped because the lookup key, made by MultipletKey from L and S, has none:
  // "z5P=..." is filed under "5P".
  const std::string_view bare = WithoutPrefix(symbol);
  if (symbol.empty() || bare.empty()) return ParseError("the term is not an LS symbol such as 5P");
  const int mult = std::atoi(std::string(bare).c_str());
  // The search always finds a letter, as TermSymbolKey gives a non-empty key only with one after
  // the digits.
  const char letter = bare[bare.find_first_not_of("0123456789")];
  const int L = static_cast<int>(std::string_view("SPDFGHIKLMNOQRTUV").find(letter));
  const int tS = mult - 1, tL = 2 * L;
  std::vector<double> energies;
  std::string_view rest = text.substr(eq + 1);
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::optional<double> e = ListNumber(rest.substr(0, comma));
    if (!e) return ParseError("an energy is not a number");
    energies.push_back(*e);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  const int count = JCount(tL, tS);
  // The energies are told apart by position alone, so their number must match: 5P needs three, for
  // J = 1, 2, 3 in that order.
  if (static_cast<int>(energies.size()) != count) {
    return ParseError("the term has " + std::to_string(count) + " levels, not " +
                      std::to_string(energies.size()));
  }
  const std::string key = std::to_string(mult) + letter;
  TermLevels& t = options.command[key];
  // Giving the same multiplet again replaces its energies, unlike the rows of a levels file, where
  // the first stays.
  t.energy.clear();
  for (int k = 0; k < count; ++k) t.energy[std::abs(tL - tS) + 2 * k] = energies[static_cast<std::size_t>(k)];
  return {};
}

void ApplyRegime(const RegimeOptions& options, double field_G, Rat gs, Line& line) {
  // Such a line gets no field part at all; one that passes here gets one, with a reason where no
  // pattern can be made.
  if (!line.read || !line.list) return;
  auto f = std::make_shared<FieldPattern>();
  f->gs = gs;
  const LevelDesignation& lo = DesignationOf(line.lower);
  const LevelDesignation& up = DesignationOf(line.upper);
  const double g = RatToDouble(gs);
  if (!line.lower.designation || !line.upper.designation) {
    f->reason = "the line gives no levels";
  } else if (Hydrogenic(lo) && Hydrogenic(up)) {
    HydrogenicPattern(options, field_G, g, line, *f);
  } else if (lo.L && lo.S && up.L && up.S && lo.J && up.J) {
    MultipletPattern(options, field_G, g, line, *f);
  } else {
    f->reason = "the levels are not both of LS coupling";
  }
  // Looked up apart from the pattern, so observed factors are there even where the pattern has
  // only a reason.
  if (line.lower.designation) f->lower_observed_g = ObservedG(options, line, lo);
  if (line.upper.designation) f->upper_observed_g = ObservedG(options, line, up);
  line.field = std::move(f);
}

}  // namespace zeeman
