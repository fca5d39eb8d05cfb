// Level designations as line lists write them: accepted levels with their
// quantum numbers and exact factors, levels without a factor and the reason,
// texts that cannot be read, compressed labels, and the dipole verdicts.
#include "core/designation.h"

#include <gtest/gtest.h>

#include <string>

namespace zeeman {
namespace {

// An empty optional prints as "-", so one string comparison checks both that a value is present
// and what it is. L, S and g can be absent from a level that was read without error.
std::string Text(const std::optional<Rat>& r) { return r ? RatText(*r) : "-"; }
std::string Text(const std::optional<BigRat>& r) { return r ? RatText(*r) : "-"; }

// The options most tests here parse with. With them "a5D" is even and "z5P*" odd; with default
// options "a5D" has unknown parity, which KeepsTheTextsAsWritten checks.
DesignationOptions Marked() {
  DesignationOptions o;
  o.unmarked = Parity::kEven;  // the lists mark every odd term
  return o;
}

// One row: the four texts handed to ParseDesignation, then what the level must hold. Accepted
// means that the call succeeds, not that a factor exists: "c3F" with J = 5 is read, and then has a
// reason in place of g.
struct Accepted {
  const char *coupling, *config, *term, *j;
  Coupling scheme;
  // Written as RatText prints them, in lowest terms, whatever the input looked like: the text
  // "3.5" is expected as "7/2" and "4.0" as "4".
  const char *J, *L, *S, *g;  // "-" for none
  Parity parity;
  // Compared in every row, so a row with a factor also demands that the reason is empty.
  const char* reason;  // why g is "-"
};

// The factors are exact, with a spin factor of 2. For z5P* J = 1: 1 + (2 + 6 - 2) / 4 = 5/2. For
// the JK level 2[5/2] J = 3, the core 2P<3/2> has 4/3, coupling l = 1 to it gives 6/5 for K = 5/2,
// and the spin then gives 6/5 * 20/24 + 2 * 4/24 = 4/3. The number before a JK bracket is 2s+1
// when the configuration gives <J1>, otherwise J1. The odd mark may be "*", "o" or a UTF-8 degree
// sign, and LK's total L may stand in the configuration or in the term.
const Accepted kAccepted[] = {
    {"LS", "3d6.(5D).4s.4p.(3P*)", "z5P*", "1.0", Coupling::kLS, "1", "1", "2", "5/2",
     Parity::kOdd, ""},
    {"LS", "3d6.4s2", "a5D", "4.0", Coupling::kLS, "4", "2", "2", "3/2", Parity::kEven, ""},
    {"  LS ", " 4f7.(8S).5d   ", " a9D* ", " 5.0 ", Coupling::kLS, "5", "2", "4", "26/15",
     Parity::kOdd, ""},
    {"LS", "3d6.(5D).4s\\ (6D).4d", "e7F", "6", Coupling::kLS, "6", "3", "3", "3/2",
     Parity::kEven, ""},
    {"LS", "3d6.(3F2).4s.4p.(1P*)", "3F*", "2", Coupling::kLS, "2", "3", "1", "2/3",
     Parity::kOdd, ""},
    {"LS", "3p6.3d.4p", "1D\xC2\xB0", "2", Coupling::kLS, "2", "2", "0", "1", Parity::kOdd, ""},
    {"LS", "3s2.3p.4s", "3Po", "1", Coupling::kLS, "1", "1", "1", "3/2", Parity::kOdd, ""},
    {"LS", "3d8", "c3F", "5", Coupling::kLS, "5", "3", "1", "-", Parity::kEven,
     "J = 5 cannot come from L = 3 and S = 1 (J must be one of 2, 3, 4)"},
    {"JK", "3p5.(2P*<3/2>).4p", "2[5/2]", "3", Coupling::kJK, "3", "-", "-", "4/3",
     Parity::kEven, ""},
    {"JK", "3p5.(2P*<3/2>).4p", "2[5/2]", "2", Coupling::kJK, "2", "-", "-", "16/15",
     Parity::kEven, ""},
    {"JK", "4d.5g", "3/2[9/2]", "5", Coupling::kJK, "5", "-", "-", "294/275", Parity::kEven,
     ""},
    {"JK", "3d6.4s.(6D<7/2>).6d", "2[5/2]", "3.0", Coupling::kJK, "3", "-", "-", "2228/1323",
     Parity::kEven, ""},
    {"JK", "3p5.(2P*<3/2>).4p", "2[9/2]", "4", Coupling::kJK, "4", "-", "-", "-",
     Parity::kEven, "K = 9/2 cannot come from J1 = 3/2 and l = 1 (K must be one of 1/2, 3/2, 5/2)"},
    {"JK", "s6g", "3+[0+]", "1", Coupling::kJK, "1", "-", "-", "-", Parity::kEven,
     "the configuration does not give the core's LS term"},
    {"JK", "3d6.4s.(6D).6d", "2[5/2]", "3", Coupling::kJK, "3", "-", "-", "-", Parity::kEven,
     "J1 = 2 cannot come from L1 = 2 and S1 = 5/2 (J1 must be one of 1/2, 3/2 ... 9/2); the 2 "
     "before the bracket was read as J1, as the configuration gives no <J1>"},
    {"JK", "3d6.4s.(6D).6d", "[5/2]", "3", Coupling::kJK, "3", "-", "-", "-", Parity::kEven,
     "neither the configuration nor the term gives the core's J1"},
    {"LK", "2s2.2p2.(3P).4f.\\ F", "2[3]*", "3.5", Coupling::kLK, "7/2", "-", "-", "17/14",
     Parity::kOdd, ""},
    {"LK", "2s2.2p2.(3P).4f", "F 2[3]*", "5/2", Coupling::kLK, "5/2", "-", "-", "20/21",
     Parity::kOdd, ""},
    {"LK", "2s2.2p2.(3P).4f", "2[3]*", "5/2", Coupling::kLK, "5/2", "-", "-", "-",
     Parity::kOdd, "neither the configuration nor the term gives the total L"},
    {"JJ", "4f7.(8S<7/2>).6p<3/2>", "(7/2,3/2)", "5.0", Coupling::kJJ, "5", "-", "-", "9/5",
     Parity::kEven, ""},
    {"JJ", "3d9.(2D<3/2>).6s.<1/2>", "(3/2,1/2)", "2", Coupling::kJJ, "2", "-", "-", "11/10",
     Parity::kEven, ""},
    {"JJ", "3s2.3p.(2P*<3/2>).10d.<5/2>", "(3/2,5/2)*", "4", Coupling::kJJ, "4", "-", "-",
     "5/4", Parity::kOdd, ""},
    {"JJ", "3s2.3p.(2P*<3/2>).6p.<1/2>", "(3/2,3/2)", "2", Coupling::kJJ, "2", "-", "-", "-",
     Parity::kEven, "the outer electron's j2 is 1/2 in the configuration and 3/2 in the term"},
    {"JJ", "4f7.(8S<7/2>).6p", "(5/2,3/2)", "2", Coupling::kJJ, "2", "-", "-", "-",
     Parity::kEven, "the core's j1 is 7/2 in the configuration and 5/2 in the term"},
    // An empty code: the scheme from the term's form.
    {"", "3p5.(2P*<3/2>).4p", "2[5/2]", "3", Coupling::kJK, "3", "-", "-", "4/3",
     Parity::kEven, ""},
    {"", "4f7.(8S<7/2>).6p<3/2>", "(7/2,3/2)", "5", Coupling::kJJ, "5", "-", "-", "9/5",
     Parity::kEven, ""},
    {"", "2s2.2p2.(3P).4f.\\ F", "2[3]*", "3.5", Coupling::kLK, "7/2", "-", "-", "17/14",
     Parity::kOdd, ""},
    {"", "3d8", "c3F", "4", Coupling::kLS, "4", "3", "1", "5/4", Parity::kEven, ""},
    // Levels without a factor of their own.
    {"", "", "n=4", "0", Coupling::kHydrogenic, "0", "-", "-", "-", Parity::kUnknown,
     "a hydrogenic level (n=4) has no Lande factor of its own"},
    {"LS", "", "n=12", "1/2", Coupling::kHydrogenic, "1/2", "-", "-", "-", Parity::kUnknown,
     "a hydrogenic level (n=12) has no Lande factor of its own"},
    {"LS", "", "n= 4", "1/2", Coupling::kHydrogenic, "1/2", "-", "-", "-", Parity::kUnknown,
     "a hydrogenic level (n= 4) has no Lande factor of its own"},
    {"LS", "n=", "4", "1/2", Coupling::kHydrogenic, "1/2", "-", "-", "-", Parity::kUnknown,
     "a hydrogenic level (n= 4) has no Lande factor of its own"},
    {"Hb", "", "X2Pi", "1.5", Coupling::kOther, "3/2", "-", "-", "-", Parity::kUnknown,
     "a molecular level has no atomic Lande factor"},
    {"XY", "3d8", "c3F", "4", Coupling::kOther, "4", "-", "-", "-", Parity::kUnknown,
     "the coupling 'XY' is not one of LS, JK, LK, JJ, so the level has no Lande factor here"},
};

// Checks each row field by field. The EXPECT lines let one run show every field that is wrong in a
// row.
TEST(ParseDesignation, AcceptedLevels) {
  for (const Accepted& c : kAccepted) {
    // A new level for each row, so a field the parser forgot to set cannot pass on a value left
    // from the row before.
    DesignatedLevel d;
    const Error e = ParseDesignation(c.coupling, c.config, c.term, c.j, Marked(), d);
    const std::string name = std::string(c.coupling) + "|" + c.config + "|" + c.term + "|" + c.j;
    // A refusal ends the whole test here, not just this row, because the fields below mean nothing
    // without a successful parse; later rows then go unchecked.
    ASSERT_TRUE(e.ok()) << name << ": " << e.reason;
    EXPECT_EQ(d.coupling, c.scheme) << name;
    EXPECT_EQ(RatText(d.J), c.J) << name;
    EXPECT_EQ(Text(d.L), c.L) << name;
    EXPECT_EQ(Text(d.S), c.S) << name;
    EXPECT_EQ(Text(d.g), c.g) << name;
    EXPECT_EQ(d.parity, c.parity) << name;
    EXPECT_EQ(d.reason, c.reason) << name;
  }
}

// Outer blanks are trimmed, while the odd mark and the prefix letter stay in the stored term. The
// same level is reused for all the parses, so each call must also replace what the last one left.
TEST(ParseDesignation, KeepsTheTextsAsWritten) {
  DesignatedLevel d;
  ASSERT_TRUE(
      ParseDesignation(" LS", "  3d6.(5D).4s.4p.(3P*) ", "z5P* ", "1", Marked(), d).ok());
  EXPECT_EQ(d.configuration, "3d6.(5D).4s.4p.(3P*)");
  EXPECT_EQ(d.term, "z5P*");
  EXPECT_EQ(d.prefix, "z");
  // Without the list's convention an unmarked term's parity stays unknown.
  ASSERT_TRUE(ParseDesignation("LS", "3d6.4s2", "a5D", "4", {}, d).ok());
  EXPECT_EQ(d.parity, Parity::kUnknown);
  // The spin factor given by the caller.
  DesignationOptions o;
  // The decimal is taken digit by digit as a fraction, not through a double; the exact result
  // below depends on that.
  ASSERT_TRUE(ParseGs("2.00231930436", o.gs).ok());
  ASSERT_TRUE(ParseDesignation("LS", "3s", "2S", "0.5", o, d).ok());
  // For 2S J = 1/2 there is no orbital part, so g is the spin factor itself: 200231930436 /
  // 100000000000, with 4 cancelled from both.
  EXPECT_EQ(Text(d.g), "50057982609/25000000000");
}

// Four input texts and the full message expected. The wording is part of the test, so a changed
// message in the parser needs the same change here.
struct Refused {
  const char *coupling, *config, *term, *j;
  const char* reason;
};

// The rows go from J to the term and then scheme by scheme. J is not rounded: 2.05 and 2.51 are
// refused although 2.5 would be read. A named scheme is kept even if the term has another form:
// "2[5/2]" under LS is refused as an LS term, while an empty code would read it as JK.
const Refused kRefused[] = {
    {"LS", "3d8", "c3F", "", "J is missing"},
    {"LS", "3d8", "c3F", "1.3", "J '1.3' is neither whole nor half-whole"},
    {"LS", "3d8", "c3F", "2.05", "J '2.05' is neither whole nor half-whole"},
    {"LS", "3d8", "c3F", "3/4", "J '3/4' is not written n or n/2"},
    {"LS", "3d8", "c3F", "-1", "J '-1' is not a number such as 2, 1.5 or 3/2"},
    {"LS", "3d8", "c3F", "2x", "J '2x' is not a number such as 2, 1.5 or 3/2"},
    {"LS", "3d8", "c3F", "3+", "J '3+' is not a number such as 2, 1.5 or 3/2"},
    {"LS", "3d8", "c3F", "2.51", "J '2.51' is neither whole nor half-whole"},
    {"LS", "3d8", "c3F", "1000", "J '1000' is above 999"},
    {"LS", "3d8", "", "2", "the term is empty"},
    {"LS", "3d8", "cF", "2", "the term 'cF' has no multiplicity 2S+1"},
    {"LS", "3d8", "c0F", "2", "the multiplicity of the term 'c0F' is not from 1 to 999"},
    {"LS", "3d8", "c3f", "2",
     "the term 'c3f' has no letter (S P D F G H I K L M N ...) after its multiplicity"},
    {"LS", "3d8", "c3J", "2",
     "the term 'c3J' has no letter (S P D F G H I K L M N ...) after its multiplicity"},
    {"LS", "3d8", "c3F2", "2", "the term 'c3F2' has '2' after its letter"},
    {"LS", "3p5.(2P*<3/2>).4p", "2[5/2]", "2", "the term '2[5/2]' has no letter (S P D F G H I K L M N ...) after its multiplicity"},
    {"JK", "3p5.(2P*<3/2>).4p", "2[5/2", "2", "the term '2[5/2' has no K in brackets, like 2[5/2]"},
    {"JK", "3p5.(2P*<3/2>).4p", "2[5/3]", "2", "in the term '2[5/3]': K '5/3' is not written n or n/2"},
    {"JK", "3p5.(2P*<3/2>).4p", "2[5/2]x", "2", "the term '2[5/2]x' has 'x' after its bracket"},
    {"JK", "3p5.(2P*<3/2>).4p", "3[5/2]", "2",
     "the term '3[5/2]' has '3' before its bracket: neither 2 (2s+1) nor the core's J1 3/2"},
    {"LK", "2s2.2p2.(3P).4f", "F 3[3]", "2", "the term 'F 3[3]' has '3' before its bracket where 2 (2s+1) or nothing should be"},
    {"JJ", "3d9.(2D<3/2>).6s", "(3/2;1/2)", "2", "the term '(3/2;1/2)' is not written (j1,j2), like (3/2,1/2)"},
    {"JJ", "3d9.(2D<3/2>).6s", "(3/2,x)", "2", "in the term '(3/2,x)': j2 'x' is not a number such as 2, 1.5 or 3/2"},
    {"JJ", "3d9.(2D<3/2>).6s", "(3/2,1/2)2", "2", "the term '(3/2,1/2)2' has '2' after its parenthesis"},
};

TEST(ParseDesignation, RefusedTextsSayWhy) {
  for (const Refused& c : kRefused) {
    DesignatedLevel d;
    // A marker that no row's term equals. It must survive the call, which shows that a refused
    // text leaves the caller's term as it was.
    d.term = "untouched";
    const Error e = ParseDesignation(c.coupling, c.config, c.term, c.j, Marked(), d);
    EXPECT_EQ(e.reason, c.reason) << c.term << " " << c.j;
    EXPECT_EQ(d.term, "untouched");
  }
}

// The configuration is only read where the scheme needs its core; what it
// cannot give becomes the level's reason, never a refusal.
TEST(ParseDesignation, UnreadableCoresAreReasons) {
  // All entries are parsed as JK with the term 2[5/2] and J = 2. The first lacks just a ")"
  // compared with the configuration that gives 16/15 in kAccepted. In the one ending in ".4p.5s"
  // the outer electron is 5s, so 4p stands between it and the parent term, and the core is not
  // determined.
  const std::pair<const char*, const char*> cases[] = {
      {"3p5.(2P*<3/2>.4p", "the configuration has an unclosed '('"},
      {"3p5.(2J<3/2>).4p",
       "the parent term '(2J<3/2>)' is not read as multiplicity, letter and optional <J>"},
      {"3p5.(2P*<3/2>).4p#", "the configuration has an unexpected '#'"},
      {"<3/2>.4p", "the configuration has a j '<3/2>' before any orbital"},
      {"3p5.(2P*<3/2>).4Q", "the configuration has '4Q' where an orbital such as 4p should be"},
      {"(2P*<3/2>).4p.5s", "the configuration's last parent term is not just before the outer electron"},
      {"", "the configuration names no outer electron"},
  };
  for (const auto& [config, reason] : cases) {
    DesignatedLevel d;
    const Error e = ParseDesignation("JK", config, "2[5/2]", "2", Marked(), d);
    ASSERT_TRUE(e.ok()) << config << ": " << e.reason;
    // A partly read core must not yield a factor; the missing g and the reason belong together.
    EXPECT_FALSE(d.g.has_value()) << config;
    EXPECT_EQ(d.reason, reason) << config;
  }
}

// A label and its J, then how the label must be split into configuration and term, and what
// follows from it. There is no parity column because the test expects it unknown throughout.
struct Label {
  const char *label, *j;
  Coupling scheme;
  const char *config, *term, *g, *reason;
};

// Blanks around a label are padding and are dropped. A "+" adds one half: "1+[3+" is J1 = 3/2 and
// K = 7/2, which with J = 4 gives 121/108. A lost bracket does no harm if J confirms K: "1[3" with
// J = 7/2 fits K = 3, since J is K + 1/2. With J = 3/2, K would have to be 1 or 2, so the same
// text counts as cut off and gets no factor.
const Label kLabels[] = {
    {"3d7 4s a5F", "4.0", Coupling::kLS, "3d7 4s", "a5F", "27/20", ""},
    {"4p 2P     ", "1.5", Coupling::kLS, "4p", "2P", "4/3", ""},
    {"s2p2 3P   ", "2.0", Coupling::kLS, "s2p2", "3P", "3/2", ""},
    {"(3F)4d f2F", "3.5", Coupling::kLS, "(3F)4d", "f2F", "8/7", ""},
    {"1s2.8d 2D ", "1.5", Coupling::kLS, "1s2.8d", "2D", "4/5", ""},
    {" 3Gsp1P 3G", "  4.0", Coupling::kLS, "3Gsp1P", "3G", "21/20", ""},
    {"4p 2P     ", "2.5", Coupling::kLS, "4p", "2P", "-",
     "J = 5/2 cannot come from L = 1 and S = 1/2 (J must be one of 1/2, 3/2)"},
    {" 4f 4+[3+]", "3.0", Coupling::kJK, "4f", "4+[3+]", "-",
     "the label '4f 4+[3+]' gives a JK term without the core's LS term"},
    {" 3F)5f 4[3", "3.0", Coupling::kJK, "3F)5f", "4[3", "-",
     "the label '3F)5f 4[3' is cut off inside its JK term"},
    // A digit after the term's letter is the index of a repeated term.
    {"d4 3F1    ", "3.0", Coupling::kLS, "d4", "3F1", "13/12", ""},
    {"d4 3F1    ", "2.0", Coupling::kLS, "d4", "3F1", "2/3", ""},
    {"d3 2D2    ", "1.5", Coupling::kLS, "d3", "2D2", "4/5", ""},
    {"s7S)5s 6S1", "2.5", Coupling::kLS, "s7S)5s", "6S1", "2", ""},
    {"6S1       ", "2.5", Coupling::kLS, "", "6S1", "2", ""},
    // JK labels whose core term and K survive the label's width.
    {"5D)4f 3[4]", "4.5", Coupling::kJK, "5D)4f", "3[4]", "4/3", ""},
    {"(3P)6f 1[3", "3.5", Coupling::kJK, "(3P)6f", "1[3", "33/28", ""},
    {"2p9g 1+[3+", "4.0", Coupling::kJK, "2p9g", "1+[3+", "121/108", ""},
    {"(3P)6f 1[3", "1.5", Coupling::kJK, "(3P)6f", "1[3", "-",
     "the label '(3P)6f 1[3' is cut off inside its JK term"},
    {"(3P)6f 1[x]", "2.5", Coupling::kJK, "(3P)6f", "1[x]", "-",
     "the label '(3P)6f 1[x]' has a JK term that is not read: in the term '1[x]': K 'x' is not a "
     "number such as 2, 1.5 or 3/2"},
    {"n= 4      ", "1.5", Coupling::kHydrogenic, "", "n= 4", "-",
     "a hydrogenic level (n= 4) has no Lande factor of its own"},
    {" (3H)5p y4", "2.5", Coupling::kOther, "(3H)5p", "y4", "-",
     "the label '(3H)5p y4' is cut off before its term is complete"},
    {"6p        ", "1.5", Coupling::kOther, "", "6p", "-",
     "the label '6p' does not end in an LS term"},
    {"          ", "1.5", Coupling::kOther, "", "", "-", "the label is empty"},
};

// Whatever is wrong with the label becomes the level's reason and the call still succeeds, down to
// an empty label. A J that cannot be read is refused, as the check after the loop shows.
TEST(ParseGfallLabel, LsTermsAreEvaluatedTheRestSayWhy) {
  for (const Label& c : kLabels) {
    DesignatedLevel d;
    const Error e = ParseGfallLabel(c.label, c.j, {}, d);
    ASSERT_TRUE(e.ok()) << c.label << ": " << e.reason;
    EXPECT_EQ(d.coupling, c.scheme) << c.label;
    EXPECT_EQ(d.configuration, c.config) << c.label;
    EXPECT_EQ(d.term, c.term) << c.label;
    EXPECT_EQ(Text(d.g), c.g) << c.label;
    EXPECT_EQ(d.reason, c.reason) << c.label;
    // Holds even where the term has a prefix letter, as in "f2F": this parser leaves parity to the
    // caller's options, and LabelParity judges the label separately.
    EXPECT_EQ(d.parity, Parity::kUnknown) << c.label;
  }
  DesignatedLevel d;
  EXPECT_EQ(ParseGfallLabel("4p 2P", " 1.3", {}, d).reason, "J '1.3' is neither whole nor half-whole");
  DesignationOptions odd;
  odd.unmarked = Parity::kOdd;  // the reader knows the level is the odd one
  ASSERT_TRUE(ParseGfallLabel("4p 2P", "1.5", odd, d).ok());
  EXPECT_EQ(d.parity, Parity::kOdd);
}

// The parity of a label: its letter, else the electrons its configuration
// shows, where what it hides is safely even.
TEST(LabelParity, LetterThenConfiguration) {
  // Where the letter does not settle it, the l values of the electrons shown are summed: "4p6.8g"
  // gives 6 * 1 + 4 = 10, even, and "sp3P3d" gives 0 + 1 + 2 = 3, odd. The rows with J "x" show
  // that a letter such as "a" suffices without a readable J, while the configuration alone does
  // not. Unknown is expected wherever the hidden core could change the sum.
  const struct {
    const char *label, *j;
    Parity parity;
  } kCases[] = {
      {"3d7 4s a5F", "4.0", Parity::kEven},
      {"(1G)4p u2F", "2.5", Parity::kOdd},
      {" (3H)5p y4", "2.5", Parity::kOdd},  // the letter survives the cut
      {"6p 2P", "1.5", Parity::kOdd},
      {"4s7f 1F", "3.0", Parity::kOdd},    // 7 is the n of f
      {"s2p2 3P", "2.0", Parity::kEven},   // s2 p2
      {"1s2.8d 2D", "1.5", Parity::kEven},
      {"4p6.8g 2G", "4.5", Parity::kEven},
      {"sp3P3d 4P", "2.5", Parity::kOdd},  // 3P couples the s and p shown
      {"3Gsp1P 3G", "4.0", Parity::kOdd},  // a triplet core: even
      {"a3F)4d 4D", "1.5", Parity::kEven},
      {"s5g 3+[3+]", "4.0", Parity::kEven},
      {"(3P)6f 1[3", "3.5", Parity::kOdd},
      {"2Dsp3P o2F", "2.5", Parity::kUnknown},  // a doublet core: d3 or p3
      {"(6S)5g 7G", "3.0", Parity::kUnknown},
      {"s7S)5s 6S1", "2.5", Parity::kUnknown},  // the cut hides 3d5
      {"9p 0+[1+]", "2.0", Parity::kUnknown},   // the core 2p5 is left out
      {"5s5F5p 6F", "5.5", Parity::kUnknown},   // so is 4d3
      {"6p 2P", "x", Parity::kUnknown},
      {"3d7 4s a5F", "x", Parity::kEven},
      {"", "1", Parity::kUnknown},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LabelParity(c.label, c.j), c.parity) << c.label << " J " << c.j;
  }
}

// Levels are built through ParseDesignation, so the verdicts rest on the J, L, S and parity that
// it really yields.
TEST(ClassifyLine, DipoleVerdicts) {
  struct Level {
    const char *coupling, *config, *term, *j;
  };
  struct Case {
    Level lower, upper;
    const char* verdict;
  };
  // The J rule covers steps above 1, 0 to 0, and half-whole against whole J. The S and L rules
  // need both levels to have these numbers: the last row pairs a JK level, which has neither, with
  // an LS level, and J 2 to 2 with a change of parity is enough for E1.
  const Case cases[] = {
      {{"LS", "3d6.4s2", "a5D", "0"}, {"LS", "3d6.(5D).4s.4p.(3P*)", "z5P*", "1"}, "E1"},
      {{"LS", "3d6.4s2", "a5D", "4"}, {"LS", "3d6.(5D).4s.4p.(3P*)", "z7D*", "4"},
       "intercombination"},
      {{"LS", "3d6.4s2", "a5D", "3"}, {"LS", "3d6.(5D).4s.4p.(3P*)", "z5G*", "4"},
       "intercombination"},  // dL = 2
      {{"LS", "3s", "2S", "1/2"}, {"LS", "4s", "2S*", "1/2"}, "intercombination"},  // L 0 to 0
      {{"LS", "3d6.4s2", "a5D", "4"}, {"LS", "3d7.(4F).4s", "a5F", "5"}, "parity-forbidden"},
      {{"LS", "3d6.4s2", "a5D", "0"}, {"LS", "3d6.(5D).4s.4p.(3P*)", "z5D*", "0"}, "J-forbidden"},
      {{"LS", "3d6.4s2", "a5D", "1"}, {"LS", "3d6.(5D).4s.4p.(3P*)", "z5D*", "3"}, "J-forbidden"},
      {{"LS", "3s", "2S", "1/2"}, {"LS", "3p", "2P*", "1"}, "J-forbidden"},
      {{"JK", "3p5.(2P*<3/2>).4p", "2[5/2]", "3"}, {"LS", "3p6", "1S", "0"}, "J-forbidden"},
      {{"JK", "3p5.(2P*<3/2>).4p", "2[5/2]", "2"}, {"LS", "3p5.4s", "3P*", "2"}, "E1"},
  };
  for (const Case& c : cases) {
    DesignatedLevel lo, up;
    ASSERT_TRUE(ParseDesignation(c.lower.coupling, c.lower.config, c.lower.term, c.lower.j,
                                 Marked(), lo).ok());
    ASSERT_TRUE(ParseDesignation(c.upper.coupling, c.upper.config, c.upper.term, c.upper.j,
                                 Marked(), up).ok());
    EXPECT_STREQ(LineKindName(ClassifyLine(lo, up)), c.verdict)
        << c.lower.term << c.lower.j << " " << c.upper.term << c.upper.j;
    // The verdict must not depend on which level is given first, as every rule is symmetric in the
    // two.
    EXPECT_EQ(ClassifyLine(lo, up), ClassifyLine(up, lo));
  }
  // Without the list's convention the parity of unmarked terms is unknown.
  DesignatedLevel lo, up;
  ASSERT_TRUE(ParseDesignation("LS", "3s", "2S", "1/2", {}, lo).ok());
  ASSERT_TRUE(ParseDesignation("LS", "3p", "2P*", "3/2", {}, up).ok());
  // J from 1/2 to 3/2 is allowed, so the verdict hangs on the parity of "2S", which is not known.
  EXPECT_STREQ(LineKindName(ClassifyLine(lo, up)), "unknown");
  ASSERT_TRUE(ParseDesignation("LS", "3p", "2P*", "7/2", {}, up).ok());
  // J from 1/2 to 7/2 is forbidden whatever the parities are, so a missing parity must not hide
  // that verdict. The J is also impossible for 2P, yet the level is read and classified.
  EXPECT_STREQ(LineKindName(ClassifyLine(lo, up)), "J-forbidden");
}

// Levels here come from term symbols with J attached and have no configuration. The factor must
// agree with the one ParseDesignation gives for the same term, 5/2 for z5P* J = 1.
TEST(LevelOfTerm, TermSymbolsOfTheCommandLine) {
  TermLevel lo, up;
  ASSERT_TRUE(ParseTermPair("a5D0 z5P*1", lo, up).ok());
  const DesignatedLevel l = LevelOfTerm(lo, "a5D0", kGsDirac);
  const DesignatedLevel u = LevelOfTerm(up, "z5P*1", kGsDirac);
  EXPECT_EQ(RatText(u.J), "1");
  EXPECT_EQ(Text(u.L), "1");
  EXPECT_EQ(Text(u.S), "2");
  EXPECT_EQ(Text(u.g), "5/2");
  // At J = 0 the formula would divide by J(J+1) = 0. The factor is set to 0 and counts as present,
  // so the text is "0" and not "-".
  EXPECT_EQ(Text(l.g), "0");
  EXPECT_EQ(u.parity, Parity::kOdd);
  EXPECT_EQ(l.parity, Parity::kUnknown);
  // ClassifyLine calls this same pair E1 in DipoleVerdicts, where unmarked terms are taken as
  // even. Here the lower level's parity stays unknown, and with it the verdict.
  EXPECT_STREQ(LineKindName(ClassifyLine(l, u)), "unknown");
  // The pair parser takes a J that the term cannot have; the contradiction is found by
  // LevelOfTerm, which reports it as the level's reason.
  ASSERT_TRUE(ParseTermPair("2S3/2 2P3/2", lo, up).ok());
  const DesignatedLevel bad = LevelOfTerm(lo, "2S3/2", kGsDirac);
  EXPECT_FALSE(bad.g.has_value());
  // With L = 0 just one J is possible, so the message says "must be 1/2" where several values
  // would be listed after "must be one of".
  EXPECT_EQ(bad.reason, "J = 3/2 cannot come from L = 0 and S = 1/2 (J must be 1/2)");
}

}  // namespace
}  // namespace zeeman
