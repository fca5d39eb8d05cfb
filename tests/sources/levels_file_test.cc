// Levels tables in their two export forms, the cells' numbers, the term
// symbols the tables are matched by, and --energies.
#include "sources/levels_file.h"

#include <gtest/gtest.h>

#include "sources/field_regime.h"

namespace zeeman {
namespace {

TEST(LevelsFile, TabSeparatedAndCsvReadAlike) {
  const char* tsv =
      "Configuration\tTerm\tJ\tPrefix\tLevel (cm-1)\tSuffix\tLande\t\n"
      "\"2s2.2p3.(4S*).3p\"\t\"5P\"\t\"1\"\t\"\"\t\"86625.757\"\t\"\"\t\"2.50\"\t\n"
      "\n"
      "\"2s2.2p3.(2P*).4s\"\t\"3P*\"\t\"2\"\t\"[\"\t\"[135681.7]\"\t\"]\"\t\"\"\t\n"
      "\"O II (2p3 4S*<3/2>)\"\t\"Limit\"\t\"---\"\t\"\"\t\"109837.02\"\t\"\"\t\"\"\t\n";
  // The columns stand in another order than in the tab-separated table, so a cell has to be found
  // by its header's name and not by its place. Cells come as ="5P", quoted or bare, and read the
  // same.
  const char* csv =
      "Term,Configuration,J,Level (cm-1),Lande\r\n"
      "=\"5P\",=\"2s2.2p3.(4S*).3p\",=\"1\",=\"86625.757\",=\"2.50\"\r\n"
      "\r\n"
      "\"3P*\",\"2s2.2p3.(2P*).4s\",2,\"[135681.7]\",\r\n"
      "=\"Limit\",=\"O II (2p3 4S*<3/2>)\",=\"---\",=\"109837.02\",=\"\"\r\n";
  for (const char* text : {tsv, csv}) {
    const Result<std::vector<LevelsRow>> rows = ParseLevelsText(text);
    ASSERT_TRUE(rows.ok()) << text;
    ASSERT_EQ(rows->size(), 3u);
    const LevelsRow& a = (*rows)[0];
    EXPECT_EQ(a.line, 2);
    EXPECT_EQ(a.configuration, "2s2.2p3.(4S*).3p");
    EXPECT_EQ(a.term, "5P");
    EXPECT_EQ(a.j, "1");
    EXPECT_EQ(a.energy, 86625.757);
    EXPECT_EQ(a.lande, 2.5);
    EXPECT_EQ((*rows)[1].line, 4);
    EXPECT_EQ((*rows)[1].energy, 135681.7);
    // An empty cell is no factor at all, not a factor of 0.
    EXPECT_FALSE((*rows)[1].lande);
    EXPECT_EQ((*rows)[2].term, "Limit");
  }
}

TEST(LevelsFile, HeaderMustNameTheColumns) {
  EXPECT_EQ(ParseLevelsText("").error().reason, "the levels file has no header line");
  const Result<std::vector<LevelsRow>> no_term = ParseLevelsText("Configuration\tJ\tLevel (cm-1)\n");
  EXPECT_EQ(no_term.error().reason, "the levels' header has no column Term");
  EXPECT_EQ(no_term.error().line, 1);
}

TEST(LevelsFile, CellNumbers) {
  // Brackets, blanks and marks after the number are dropped, but an exponent without digits makes
  // the cell no number: 1e is not read as 1.
  struct Case {
    const char* cell;
    std::optional<double> want;
  } cases[] = {
      {"158.265", 158.265}, {" [135681.7] ", 135681.7}, {"97420.630?", 97420.630},
      {"1000.5+x", 1000.5},  {"(2.3)", 2.3},            {"-0.5", -0.5},
      {"1e3", 1000},         {"", std::nullopt},        {"---", std::nullopt},
      {"x", std::nullopt},   {"1e", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelsNumber(c.cell), c.want) << c.cell;
}

TEST(LevelsFile, TermSymbols) {
  // The marks o and ° become *, and the blank after the prefix and the index after the letter go,
  // so z 5F* and z5Fo meet under one key. An empty key means the text gives no symbol to match by.
  struct Case {
    const char* term;
    const char* key;
  } cases[] = {
      {"z 5F*", "z5F*"}, {"z5Fo", "z5F*"}, {"5P", "5P"}, {"a5D4", "a5D"}, {"4D°", "4D*"},
      {"2[3/2]*", ""},   {"Limit", ""},    {"n=3", ""},  {"5", ""},       {"123P", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TermSymbolKey(c.term), c.key) << c.term;
}

TEST(LevelsFile, EnergiesTexts) {
  RegimeOptions o;
  ASSERT_TRUE(AddEnergiesText("5P=86625.757, 86627.778,86631.454", o).ok());
  const TermLevels& t = o.command.at("5P");
  // Keys are 2J, which keeps half-integral J whole, and the energies go in order of rising J. 5P
  // has S = 2 and L = 1, so J = 1, 2, 3 are under the keys 2, 4, 6.
  EXPECT_EQ(t.energy.size(), 3u);
  EXPECT_EQ(t.energy.at(2), 86625.757);  // J = 1
  EXPECT_EQ(t.energy.at(6), 86631.454);  // J = 3
  // The third text has the three energies 5P needs, so only the x is at fault; 2P has J = 1/2 and
  // 3/2, hence two levels.
  struct Bad {
    const char* text;
    const char* reason;
  } bad[] = {
      {"5P", "it is not TERM=E1,E2,..."},
      {"2[3/2]=1,2", "the term is not an LS symbol such as 5P"},
      {"5P=1,x,3", "an energy is not a number"},
      {"2P=1", "the term has 2 levels, not 1"},
  };
  for (const Bad& b : bad) EXPECT_EQ(AddEnergiesText(b.text, o).reason, b.reason) << b.text;
}

}  // namespace
}  // namespace zeeman
