// The export of a line list on helper threads: the same bytes and exit code
// as on one thread, batches written in the order they were read however
// long each takes, and a failed write that stops the run.
#include "cli/list_pipeline.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "files/reader.h"
#include "files/writer.h"
#include "cli/cmdline.h"
#include "cli/export_pass.h"

namespace zeeman {
namespace {

// A long-format list of `records` records over many batches, with levels
// in several couplings, records that cannot be read and a last record cut
// short.
std::string ValdList(int records) {
  std::string s =
      " 3000.00000, 9000.00000, 95, 1000, 1.0, Wavelength region, lines selected, lines "
      "processed, Vmicro\n"
      "Spec Ion      WL_air(A)   log gf*  E_low(cm^-1)   J lo    E_up(cm^-1)   J up   lower   "
      "upper    mean   Rad.  Stark  Waals  depth\n";
  static const char* const kLevels[][4] = {
      {"  LS  3d6.4s2 a5D", "4.0", "  LS  3d6.(5D).4s.4p.(3P*) z5D*", "4.0"},
      {"  LS  3s 2S", "0.5", "  LS  3p 2P*", "1.5"},
      {"  LS  3p6 1S", "0.0", "  JK  3p5.(2P*<3/2>).4s  2[3/2]*", "1.0"},
      {"  LS  3d9.4s a3D", "3.0", "  JJ  3d9.(2D<5/2>).4p<3/2>  (5/2,3/2)", "4.0"},
  };
  for (int i = 0; i < records; ++i) {
    const auto& l = kLevels[i % 4];
    const std::string log_gf = i % 97 == 5 ? "x" : "-2.873";
    s += "'Fe 1', " + std::to_string(3000 + i) + ".0174, " + log_gf + ", " + std::to_string(100 + i) + ".5, " + l[1] + ", " +
         std::to_string(40000 + i) + ".25, " + l[3] + ", 1.500, 99.000, 1.319, 7.9, -6.2, -7.3, 0.01,\n";
    s += std::string("'") + l[0] + "'\n'" + l[2] + "'\n'reference'\n";
  }
  return s + "'Fe 2', 5000.1, -1.0, 1.0, 1.0, 2.0, 2.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,\n";
}

std::string Export(const std::string& bytes, RunMode mode, int helpers, int& code) {
  CommandLine cmd;
  cmd.mode = mode;
  FileSource in;
  in.OpenMemory(bytes, "mem", cmd.format, ListOptionsOf(cmd));
  Writer out;
  OpenGrowingText(out);
  code = ExportInput(in, cmd, out, false, helpers);
  return std::string(GrownText(out));
}

TEST(ListPipeline, HelpersGiveTheBytesAndExitCodeOfOneThread) {
  const std::string list = ValdList(1000);
  for (const RunMode mode : {RunMode::kJson, RunMode::kCsv}) {
    int alone_code = -1;
    const std::string alone = Export(list, mode, 0, alone_code);
    EXPECT_EQ(alone_code, 1) << "the list has records that cannot be read";
    ASSERT_GT(alone.size(), 100000u);
    for (const int helpers : {1, 2, 6}) {
      SCOPED_TRACE(helpers);
      int code = -1;
      EXPECT_EQ(Export(list, mode, helpers, code), alone);
      EXPECT_EQ(code, alone_code);
    }
  }
}

TEST(ListPipeline, WritesBatchesInTheirOrderHoweverLongEachTakes) {
  Writer out;
  OpenGrowingText(out);
  {
    ListPipeline pipe(
        4,
        [](ListBatch& b, HelperMemos&) {
          const long first = b.records.front().line;
          // The earlier batches take the longest.
          std::this_thread::sleep_for(std::chrono::microseconds(first % 7 == 0 ? 3000 : 10));
          for (const ListRecord& r : b.records) b.text += std::to_string(r.line) + "\n";
          b.bad = first == 21;
        },
        out);
    ASSERT_GT(pipe.started(), 0);
    for (long n = 0; n < 40; ++n) {
      ListBatch& b = pipe.Fill();
      for (long k = 0; k < 3; ++k) b.records.emplace_back().line = 3 * n + k;
      ASSERT_TRUE(pipe.Submit());
    }
    EXPECT_TRUE(pipe.Finish()) << "a batch was bad";
  }
  std::string want;
  for (long line = 0; line < 120; ++line) want += std::to_string(line) + "\n";
  EXPECT_EQ(GrownText(out), want);
}

TEST(ListPipeline, AFailedWriteStopsTheRunWithItsCode) {
  const std::string list = ValdList(3000);  // far more than a memory text holds
  for (const int helpers : {0, 3}) {
    SCOPED_TRACE(helpers);
    CommandLine cmd;
    cmd.mode = RunMode::kJson;
    FileSource in;
    in.OpenMemory(list, "mem", cmd.format, ListOptionsOf(cmd));
    std::string buf(kTextBufSize, '\0');
    Writer out;
    OpenTextMemory(out, buf.data());
    EXPECT_EQ(ExportInput(in, cmd, out, false, helpers), ENOSPC);
  }
}

}  // namespace
}  // namespace zeeman
