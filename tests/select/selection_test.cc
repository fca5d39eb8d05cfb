// The selection of lines: the verdict on lines of each kind, the options'
// texts, the exclusion regions and the g_eff a mask takes.
#include "select/selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "select/regions.h"
#include "select/selected_source.h"

namespace zeeman {
namespace {

struct Listed {
  const char* species = "Fe 1";
  double lambda_A = 6000;
  const char* unit = "Å air";
  std::optional<double> depth = 0.5;
  std::optional<Rat> g_eff = Rat{3, 2};
  std::optional<double> listed_g = 1.4;
  LineKind kind = LineKind::kE1;
  std::optional<double> energy = 8065.54;  // cm^-1: about 1 eV
};

Line MakeLine(const Listed& l) {
  Line line;
  line.read = true;
  line.origin.file = "a.vald";
  ListData& d = line.list.emplace();
  d.species = l.species;
  d.wavelength = l.lambda_A;
  d.wavelength_unit = l.unit;
  d.wavelength_A = l.lambda_A;
  d.listed.depth = l.depth;
  d.listed_g_eff = l.listed_g;
  d.kind = l.kind;
  line.g_eff = l.g_eff;
  line.lower.energy = l.energy;
  line.lower.energy_unit = "cm⁻¹";
  return line;
}

TEST(Selection, VerdictOfEachOption) {
  Selection depth, range, fe, no_he, fe2, g, e1, mask, drop;
  depth.depth_min = 0.3;
  range.range = WavelengthRange{5000, 7000};
  ASSERT_TRUE(ParseElements("--element", "Fe", fe.elements).ok());
  ASSERT_TRUE(ParseElements("--exclude-element", "He", no_he.excluded).ok());
  ASSERT_TRUE(ParseElements("--element", "Fe2", fe2.elements).ok());
  g.g_min = 1.0;
  g.g_max = 2.0;
  e1.transition = LineKind::kE1;
  mask.atoms_only = mask.needs_g = mask.depth_needed = true;
  drop.regions = DefaultRegions();
  drop.drop_excluded = true;
  const auto with = [](auto change) {
    Listed l;
    change(l);
    return l;
  };
  const struct {
    const char* what;
    const Selection& s;
    Listed line;
    Verdict v;
  } kCases[] = {
      {"deep enough", depth, Listed{}, Verdict::kKept},
      {"at the cutoff", depth, with([](Listed& l) { l.depth = 0.3; }), Verdict::kKept},
      {"too shallow", depth, with([](Listed& l) { l.depth = 0.29; }), Verdict::kDepth},
      {"no depth", depth, with([](Listed& l) { l.depth.reset(); }), Verdict::kNoDepth},
      {"in range", range, Listed{}, Verdict::kKept},
      {"at its end", range, with([](Listed& l) { l.lambda_A = 7000; }), Verdict::kKept},
      {"beyond", range, with([](Listed& l) { l.lambda_A = 7000.01; }), Verdict::kRange},
      {"element", fe, Listed{}, Verdict::kKept},
      {"another element", fe, with([](Listed& l) { l.species = "Si 1"; }), Verdict::kElement},
      {"a molecule is no element", fe, with([](Listed& l) { l.species = "TiO 1"; }),
       Verdict::kElement},
      {"Fe2 wants Fe II", fe2, Listed{}, Verdict::kElement},
      {"Fe II", fe2, with([](Listed& l) { l.species = "Fe 2"; }), Verdict::kKept},
      {"excluded", no_he, with([](Listed& l) { l.species = "He 1"; }),
       Verdict::kExcludedElement},
      {"not excluded", no_he, Listed{}, Verdict::kKept},
      {"g inside", g, Listed{}, Verdict::kKept},
      {"g above", g, with([](Listed& l) { l.g_eff = Rat{5, 2}; }), Verdict::kG},
      {"g listed where none exact", g,
       with([](Listed& l) { l.g_eff.reset(); l.listed_g = 0.5; }), Verdict::kG},
      {"no g at all", g, with([](Listed& l) { l.g_eff.reset(); l.listed_g.reset(); }),
       Verdict::kNoG},
      {"E1", e1, Listed{}, Verdict::kKept},
      {"not E1", e1, with([](Listed& l) { l.kind = LineKind::kIntercombination; }),
       Verdict::kTransition},
      {"mask: an atom", mask, Listed{}, Verdict::kKept},
      {"mask: hydrogen", mask, with([](Listed& l) { l.species = "H 1"; }), Verdict::kHydrogen},
      {"mask: a molecule", mask, with([](Listed& l) { l.species = "CH 1"; }),
       Verdict::kMolecule},
      {"mask: no g", mask, with([](Listed& l) { l.g_eff.reset(); l.listed_g.reset(); }),
       Verdict::kNoG},
      {"mask: no energy", mask, with([](Listed& l) { l.energy.reset(); }), Verdict::kNoEnergy},
      {"H-alpha's wing dropped", drop, with([](Listed& l) { l.lambda_A = 6570; }),
       Verdict::kRegion},
      {"clear of the regions", drop, Listed{}, Verdict::kKept},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Judge(MakeLine(c.line), c.s), c.v) << c.what;
  }
  Line unread = MakeLine(Listed{});
  unread.read = false;
  EXPECT_EQ(Judge(unread, depth), Verdict::kUnread);
}

TEST(Selection, GEffExactFirstOrListedFirst) {
  Selection s;
  const Line line = MakeLine(Listed{});  // exact 3/2, listed 1.4
  ASSERT_TRUE(ChooseG(line, s));
  EXPECT_EQ(ChooseG(line, s)->exact, (Rat{3, 2}));
  s.listed_g_first = true;
  EXPECT_EQ(ChooseG(line, s)->value, 1.4);
  EXPECT_FALSE(ChooseG(line, s)->exact);
  Listed none;
  none.g_eff.reset();
  none.listed_g.reset();
  EXPECT_FALSE(ChooseG(MakeLine(none), s));
  s.default_g = 1.2;
  EXPECT_EQ(SelectedG(MakeLine(none), s), 1.2);
  // The short format's g_eff is the listed mean, not an exact value.
  Line short_line = MakeLine(Listed{});
  short_line.g_eff_source = "listed";
  s.listed_g_first = false;
  EXPECT_FALSE(ChooseG(short_line, s)->exact);
}

TEST(Selection, ExcitationInEV) {
  // 8065.54 cm^-1 is 1 eV to 6 places (h c / e = 1.239841984e-4 eV cm).
  EXPECT_NEAR(*ExcitationEV(MakeLine(Listed{})), 1.0, 1e-6);
  Listed predicted;
  predicted.energy = -8065.54;  // gfall's predicted level
  EXPECT_NEAR(*ExcitationEV(MakeLine(predicted)), 1.0, 1e-6);
}

TEST(Selection, OptionTexts) {
  const struct {
    const char* text;
    double from, to;  // Å; 0 for an error
    const char* error;
  } kRanges[] = {
      {"370-1000nm", 3700, 10000, ""},
      {"5000-6000A", 5000, 6000, ""},
      {"5000-6000Å", 5000, 6000, ""},
      {" 370.5 - 1000 nm", 3705, 10000, ""},
      {"370-1000", 0, 0, "needs a unit"},
      {"1000-370nm", 0, 0, "needs 0 < FROM < TO"},
      {"370nm", 0, 0, "is not FROM-TO"},
      {"a-bnm", 0, 0, "must be numbers"},
  };
  for (const auto& c : kRanges) {
    WavelengthRange r;
    const Error e = ParseRange(c.text, r);
    if (c.from == 0) {
      EXPECT_NE(e.reason.find(c.error), std::string::npos) << c.text << ": " << e.reason;
      EXPECT_EQ(e.reason.rfind("--range '", 0), 0u) << c.text;
    } else {
      ASSERT_TRUE(e.ok()) << c.text << ": " << e.reason;
      EXPECT_DOUBLE_EQ(r.from_A, c.from) << c.text;
      EXPECT_DOUBLE_EQ(r.to_A, c.to) << c.text;
    }
  }
  std::vector<ElementChoice> got;
  ASSERT_TRUE(ParseElements("--element", "Fe, Si,Ca2", got).ok());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ((std::pair(got[0].z, got[0].spectrum)), (std::pair(26, 0)));
  EXPECT_EQ((std::pair(got[2].z, got[2].spectrum)), (std::pair(20, 2)));
  for (const char* bad : {"Xx", "Fe,", "fe", "Fe0", "Fe2.5"}) {
    std::vector<ElementChoice> none;
    const Error e = ParseElements("--element", bad, none);
    EXPECT_FALSE(e.ok()) << bad;
    EXPECT_EQ(e.reason.rfind("--element '", 0), 0u) << bad;
  }
  LineKind kind;
  EXPECT_TRUE(ParseTransition("parity-forbidden", kind).ok());
  EXPECT_EQ(kind, LineKind::kParityForbidden);
  EXPECT_FALSE(ParseTransition("M1", kind).ok());
}

TEST(Regions, DefaultTable) {
  const std::vector<Region>& r = DefaultRegions();
  // H-alpha +-500 km/s: 656.279 nm * (1 +- 500 / 299792.458).
  const Region* ha = RegionOf(r, 656.279);
  ASSERT_NE(ha, nullptr);
  EXPECT_NEAR(ha->from_nm, 655.1845, 1e-4);
  EXPECT_NEAR(ha->to_nm, 657.3735, 1e-4);
  const struct {
    double nm;
    const char* type;  // null: in none
  } kCases[] = {{655.0, nullptr}, {486.5, "balmer"}, {375.0, "balmer"}, {392.5, nullptr},
                {687.0, "telluric"}, {760.0, "telluric"}, {725.0, "telluric"},
                {820.0, "telluric"}, {950.0, "telluric"}, {600.0, nullptr}, {850.0, nullptr}};
  for (const auto& c : kCases) {
    const Region* got = RegionOf(r, c.nm);
    if (c.type == nullptr) {
      EXPECT_EQ(got, nullptr) << c.nm;
    } else {
      ASSERT_NE(got, nullptr) << c.nm;
      EXPECT_EQ(got->type, c.type) << c.nm;
    }
  }
  // A vacuum wavelength is compared in air: H-alpha is 656.461 nm in vacuum.
  EXPECT_NEAR(AirNanometres(6564.61, true), 656.280, 2e-3);
  EXPECT_EQ(AirNanometres(6562.8, false), 656.28);
}

TEST(Regions, FileText) {
  Result<std::vector<Region>> ok = ParseRegions("# mine\n\n650 660 balmer\r\n 700\t701\n");
  ASSERT_TRUE(ok.ok()) << ok.error().reason;
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[0].type, "balmer");
  EXPECT_EQ((*ok)[1].to_nm, 701);
  const struct {
    const char* text;
    long line;
    const char* words;
  } kBad[] = {{"650\n", 1, "START STOP [TYPE]"},
              {"1 2\n660 650\n", 2, "0 < START <= STOP"},
              {"650 x\n", 1, "must be numbers"},
              {"1 2 a b\n", 1, "not 4 words"}};
  for (const auto& c : kBad) {
    Result<std::vector<Region>> r = ParseRegions(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().line, c.line) << c.text;
    EXPECT_NE(r.error().reason.find(c.words), std::string::npos) << r.error().reason;
  }
}

// A source of lines made beforehand.
class Lines : public LineSource {
 public:
  explicit Lines(std::vector<Line> lines) : lines_(std::move(lines)) {}
  bool Next(Line& line) override {
    if (at_ == lines_.size()) return false;
    line = lines_[at_++];
    return true;
  }
  const Error& read_error() const override { return none_; }

 private:
  std::vector<Line> lines_;
  std::size_t at_ = 0;
  Error none_;
};

TEST(SelectedSource, CountsAndPassesUnread) {
  Listed shallow;
  shallow.depth = 0.1;
  Line unread = MakeLine(Listed{});
  unread.read = false;
  Lines inner({MakeLine(Listed{}), MakeLine(shallow), unread, MakeLine(shallow)});
  Selection s;
  s.depth_min = 0.2;
  SelectedSource selected(inner, s);
  Line line;
  std::vector<bool> read;
  while (selected.Next(line)) read.push_back(line.read);
  EXPECT_EQ(read, (std::vector<bool>{true, false}));
  EXPECT_TRUE(selected.stop_error().ok());
  EXPECT_EQ(selected.counts()[static_cast<int>(Verdict::kDepth)], 2);
  EXPECT_EQ(selected.counts()[static_cast<int>(Verdict::kKept)], 1);
}

TEST(SelectedSource, ListWithoutDepthsIsRefused) {
  Listed none;
  none.depth.reset();
  Lines inner({MakeLine(none), MakeLine(Listed{})});
  Selection s;
  s.depth_min = 0.2;
  SelectedSource selected(inner, s);
  Line line;
  EXPECT_FALSE(selected.Next(line));
  EXPECT_EQ(selected.stop_error().file, "a.vald");
  EXPECT_NE(selected.stop_error().reason.find("--depth-min needs the lines' central depths"),
            std::string::npos);
  EXPECT_NE(selected.stop_error().reason.find("extract stellar"), std::string::npos);
}

}  // namespace
}  // namespace zeeman
