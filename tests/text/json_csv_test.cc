// The JSON and CSV writers: commas and brackets of nested values, the
// escapes of JSON text, the quoting of CSV fields, shortest doubles.
#include "text/json_csv.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zeeman {
namespace {

TEST(JsonWriter, CommasAndBracketsOfNestedValues) {
  std::string out = "x";  // appended to, not replaced
  JsonWriter w(out);
  w.BeginObject();
  w.Key("a").Int(-9223372036854775807 - 1);
  w.Key("empty").BeginArray().End();
  w.Key("list").BeginArray().Int(1).Null().BeginObject().Key("t").Bool(true).Key("f").Bool(false).End();
  w.BeginArray().BeginArray().End().End().String("s").End();
  w.Key("none").BeginObject().End();
  w.Key("g").String("4/3").Key("g", "_value").Number(4.0 / 3.0);
  EXPECT_EQ(w.depth(), 1);
  w.End();
  EXPECT_EQ(w.depth(), 0);
  EXPECT_EQ(out,
            "x{\"a\":-9223372036854775808,\"empty\":[],\"list\":[1,null,{\"t\":true,\"f\":false},[[]],"
            "\"s\"],\"none\":{},\"g\":\"4/3\",\"g_value\":1.3333333333333333}");
}

// Text written before by another writer, put as it stands: a member's value,
// elements, members; the commas around it as around any other.
TEST(JsonWriter, ValuesAndMembersWrittenBeforeTakeTheirCommas) {
  std::string out;
  JsonWriter w(out);
  w.BeginObject().Key("a").Value("\"\\u00c5\"").Members("\"b\":1,\"c\":[2]");
  w.Key("d").BeginArray().Value("{}").Int(3).Value("null").End();
  w.Members("\"e\":4").End();
  EXPECT_EQ(out, "{\"a\":\"\\u00c5\",\"b\":1,\"c\":[2],\"d\":[{},3,null],\"e\":4}");
}

TEST(JsonWriter, BracketsOfEveryLevelUpToTheDeepest) {
  // The bracket kinds are kept one bit per level: every level counts.
  std::string out, want_open, want_close;
  JsonWriter w(out);
  for (int d = 0; d < JsonWriter::kMaxDepth; ++d) {
    if (d % 3 == 0) {
      w.BeginObject().Key("k");
      want_open += "{\"k\":";
      want_close.insert(0, "}");
    } else {
      w.BeginArray();
      want_open += '[';
      want_close.insert(0, "]");
    }
  }
  while (w.depth() > 0) w.End();
  EXPECT_EQ(out, want_open + want_close);
}

TEST(JsonWriter, StringsAreEscapedToPlainAscii) {
  const std::pair<std::string, std::string> kCases[] = {
      {"2S 1/2", "2S 1/2"},
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"\t\r\x01", "\\u0009\\u000d\\u0001"},
      {"\x7f", "\\u007f"},
      {"\x8f\x80", "\\u041f\\u0410"},  // code page 866 "ПА"
      {"\xcd\xfc", "\\u2550\\u2116"},  // box drawing, numero sign
      {"", ""},
      {"ab\"\"", "ab\\\"\\\""},  // escapes at the end
  };
  for (const auto& [in, want] : kCases) {
    std::string out;
    JsonWriter(out).String(in);
    EXPECT_EQ(out, "\"" + want + "\"") << in;
  }
}

TEST(JsonWriter, TextLongerThanItsBufferArrivesWhole) {
  // 255 bytes that are escaped, many times over: the writer's buffer fills
  // and empties inside strings and between tokens.
  const std::string kCyrillic(255, '\x80');
  std::string escaped;
  for (int j = 0; j < 255; ++j) escaped += "\\u0410";
  std::string out, want = "{";
  JsonWriter w(out);
  w.BeginObject();
  for (int i = 0; i < 40; ++i) {
    w.Key("text").String(kCyrillic).Key("v", "_value").Number(0.1);
    want += (i > 0 ? ",\"text\":\"" : "\"text\":\"") + escaped + "\",\"v_value\":0.1";
  }
  w.End();
  EXPECT_EQ(out, want + "}");

  std::string part;
  {
    JsonWriter open(part);
    open.BeginArray().Int(7);
  }  // incomplete: in `part` once the writer is gone
  EXPECT_EQ(part, "[7");
}

TEST(JsonWriter, ShortestDoubleThatReadsBack) {
  const std::pair<double, std::string> kCases[] = {
      {2.0, "2"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"}, {-2.0 / 3.0, "-0.6666666666666666"},
      {1e-7, "1e-07"}, {0.0, "0"}, {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
  };
  for (const auto& [v, want] : kCases) {
    std::string out;
    AppendShortest(v, out);
    EXPECT_EQ(out, want);
  }
}

// The fixed-point short cut of the shortest form gives std::to_chars's
// bytes: at the edges of its range, where the exponent form is as short
// or shorter, at the last places a double holds, and over a sweep of the
// values line lists write.
TEST(JsonWriter, ShortestDoubleAsToCharsWritesIt) {
  const auto reference = [](double v) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  };
  const auto check = [&](double v) {
    std::string out;
    AppendShortest(v, out);
    EXPECT_EQ(out, reference(v)) << "for " << reference(v);
  };
  const double kCases[] = {0.001, 0.00099999999999999, 0.0001, 0.0012, 10000, 20000, 99999, 100000,
                           110000, 200000, 1200000, 12000000, 1e7, 1.1e7, 10999999.99999999,
                           10999999.12345678, 1.000000005, 0.1 + 0.2, 28828.8399, -62161.9797,
                           5889.951, -0.826, 99.0, 1.5, 0.60000001, 123456.78901234,
                           std::nextafter(1.5, 2.0), std::nextafter(0.001, 0.0), -0.0};
  for (double v : kCases) check(v);
  for (std::int64_t i = 1; i < 3000000; i += 7) {
    check(static_cast<double>(i) / 1e4);
    check(-static_cast<double>(i) / 1e3);
    check(static_cast<double>(i) * 3.3);
    check(static_cast<double>(i) / 3.0);
  }
}

// The same over random doubles: decimals of up to 8 places below 1.1e7
// (what the short cut writes), any bits in and around its range, and the
// neighbours of each.
TEST(JsonWriter, ShortestDoubleAsToCharsWritesItOverRandomValues) {
  std::mt19937_64 rng(29);
  const double kTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const auto check = [](double v) {
    char buf[32];
    const std::string want(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    std::string out;
    AppendShortest(v, out);
    ASSERT_EQ(out, want);
  };
  for (int i = 0; i < 400000; ++i) {
    const int places = static_cast<int>(rng() % 10);
    const double m = static_cast<double>(rng() % 1100000000000000u);
    const double decimal = m / kTen[places];
    const double bits = std::bit_cast<double>(
        (rng() % (std::bit_cast<std::uint64_t>(2e7) - std::bit_cast<std::uint64_t>(5e-4))) +
        std::bit_cast<std::uint64_t>(5e-4));
    for (double v : {decimal, bits}) {
      check(v);
      check(-v);
      check(std::nextafter(v, 0.0));
      check(std::nextafter(v, 1e300));
    }
  }
}

// The forms of std::to_chars come from a table of the last ones written
// when the same double comes again: every value written again after a
// thousand others (whose slots it shares with some) and at once, among
// them zeros of both signs (an empty slot's bits), gives std::to_chars's.
TEST(JsonWriter, ShortestDoublesWrittenAgainAsAtFirst) {
  std::mt19937_64 rng(866);
  std::vector<double> values = {0.0, -0.0, 1e-300, 5e-324, 1.0 / 3.0, 4.0 / 3.0};
  for (int i = 0; i < 1000; ++i) values.push_back(std::ldexp(static_cast<double>(rng() >> 11), -60));
  const auto reference = [](double v) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  };
  for (int round = 0; round < 3; ++round) {
    for (double v : values) {
      for (int again = 0; again < 2; ++again) {
        std::string out;
        AppendShortest(v, out);
        ASSERT_EQ(out, reference(v)) << round << " " << again;
      }
    }
  }
}

// The scans that pass plain text sixteen bytes at a time stop at every
// byte that is not plain, wherever it stands: each byte value at each place
// of a text of one block and more bytes after it is written as that byte is
// written alone.
TEST(JsonWriter, EveryByteAtEveryPlaceOfALongerText) {
  const std::string base = "abcdefghijklmnopqrstuvwxyz0";  // 16 + 11
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string alone;
    JsonWriter(alone).String(byte);
    const std::string escape = alone.substr(1, alone.size() - 2);
    for (std::size_t at = 0; at < base.size(); ++at) {
      std::string in = base;
      in[at] = static_cast<char>(b);
      std::string out;
      JsonWriter(out).String(in);
      ASSERT_EQ(out, "\"" + base.substr(0, at) + escape + base.substr(at + 1) + "\"")
          << "byte " << b << " at " << at;
    }
  }
}

TEST(CsvRow, EveryByteAtEveryPlaceOfALongerField) {
  const std::string base = "abcdefghijklmnopqrstuvwxyz0";  // 16 + 11
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool quoted = c == ',' || c == '"' || c == '\r' || c == '\n';
    // The byte inside the field: doubled if a quote, a byte above 0x7F in
    // UTF-8 as it is written alone.
    std::string inner(1, c);
    if (c == '"') inner = "\"\"";
    if (b >= 0x80) AppendCsvField(std::string(1, c), inner = "");
    for (std::size_t at = 0; at < base.size(); ++at) {
      std::string in = base;
      in[at] = c;
      std::string want = base.substr(0, at) + inner + base.substr(at + 1);
      if (quoted) want = "\"" + want + "\"";
      std::string out;
      AppendCsvField(in, out);
      ASSERT_EQ(out, want) << "byte " << b << " at " << at;
    }
  }
}

TEST(CsvRow, FieldsQuotedOnlyWhereNeededInUtf8) {
  const std::pair<std::string, std::string> kCases[] = {
      {"2S1/2", "2S1/2"},
      {"", ""},
      {" a b\t", " a b\t"},
      {"a,b", "\"a,b\""},
      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"\"", "\"\"\"\""},
      {"cr\r", "\"cr\r\""},
      {"lf\n", "\"lf\n\""},
      {"\x8f\x80", "\xd0\x9f\xd0\x90"},                  // code page 866 "ПА"
      {"\x8f,\"\x80", "\"\xd0\x9f,\"\"\xd0\x90\""},      // both at once
  };
  for (const auto& [in, want] : kCases) {
    std::string out;
    AppendCsvField(in, out);
    EXPECT_EQ(out, want) << in;
  }
  // A field longer than the row's buffer: 255 bytes of three UTF-8 bytes
  // each, with quotes that are doubled.
  std::string out, want = "\"";
  for (int i = 0; i < 255; ++i) want += i % 2 == 0 ? "\xe2\x95\x90" : "\"\"";
  AppendCsvField([] {
    std::string s;
    for (int i = 0; i < 255; ++i) s += i % 2 == 0 ? '\xcd' : '"';
    return s;
  }(), out);
  EXPECT_EQ(out, want + "\"");
}

TEST(CsvRow, CommasBetweenFieldsOfEveryKind) {
  std::string out = "x\n";
  CsvRow row(out);
  row.Empty();
  row.Int(-3);
  row.Field("a,b");
  row.Number(0.25);
  row.Empty();
  EXPECT_EQ(row.fields(), 5);
  row.Written("p,\"q,r\",", 3);  // three fields another row wrote
  row.Field("");
  EXPECT_EQ(row.fields(), 9);
  row.End();
  EXPECT_EQ(out, "x\n,-3,\"a,b\",0.25,,p,\"q,r\",,\n");

  std::string alone;
  {
    CsvRow first(alone);
    first.Written("1,2", 2);  // as the first fields: no comma before
    first.Int(3);
  }  // without End: no LF, the text in `alone` once the row is gone
  EXPECT_EQ(alone, "1,2,3");
}

}  // namespace
}  // namespace zeeman
