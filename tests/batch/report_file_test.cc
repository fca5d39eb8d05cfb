/*
 * Checks that a report replaces the old one only when it is closed. ReportFile is opened with the
 * output path and the already open input, is written through its writer into a temporary in the
 * same directory, and takes the report's place at Close. Leaving the scope or running the exit
 * hooks before Close drops the temporary. The tests watch this from outside, through directory
 * listings, file contents and modes.
 */
#include "batch/report_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "os/progend.h"
#include "support/testing.h"

namespace zeeman {
namespace {

class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    WriteFile(in_, "input\r\n");
    ASSERT_TRUE(input_.Open(in_.c_str()).ok());
  }
  // Sorted because a directory is listed in no fixed order; capitals come before small letters, so
  // KAP.DAT precedes in.dat.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Follows links and drops the file type bits. If stat fails, the zeroed struct gives mode 0.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  // Must stay first: in_ and out_ are built from it, and it is destroyed last, after input_.
  ScratchDir dir_{"zeeman-report-file"};
  std::string in_ = dir_ / "in.dat", out_ = dir_ / "KAP.DAT";
  Reader input_;
};

TEST_F(ReportFileTest, TheOldReportStaysUntilTheNewOneIsComplete) {
  WriteFile(out_, "old report\r\n");
  ASSERT_EQ(chmod(out_.c_str(), 0640), 0);
  ReportFile f;
  ASSERT_TRUE(f.Open(out_.c_str(), input_).ok());
  // With less than a buffer the text could still be in memory, and the old report would be intact
  // even without a temporary.
  Write(f.writer(), std::string(3 * kTextBufSize, 'x'));  // more than one buffer goes out
  EXPECT_EQ(ReadFile(out_), "old report\r\n");
  EXPECT_EQ(Names().size(), 3u) << "the temporary beside it";
  ASSERT_TRUE(f.Close().ok());
  EXPECT_EQ(ReadFile(out_), std::string(3 * kTextBufSize, 'x'));
  EXPECT_EQ(Mode(out_), 0640u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"KAP.DAT", "in.dat"}));
}

TEST_F(ReportFileTest, AStopOrTheProgramsEndLeavesTheOldReport) {
  WriteFile(out_, "old report\r\n");
  {
    // The inner scope runs the destructor before the listing is checked.
    ReportFile f;  // a pass that stopped: never closed
    ASSERT_TRUE(f.Open(out_.c_str(), input_).ok());
    Write(f.writer(), std::string(2 * kTextBufSize, 'x'));
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"KAP.DAT", "in.dat"}));
  ReportFile f;
  ASSERT_TRUE(f.Open(out_.c_str(), input_).ok());
  Write(f.writer(), std::string(2 * kTextBufSize, 'x'));
  // f is still open here, so the hook alone has to remove the temporary; the destructor runs only
  // after the checks.
  RunExitHooks();  // what a signal's handler runs
  EXPECT_EQ(Names(), (std::vector<std::string>{"KAP.DAT", "in.dat"}));
  EXPECT_EQ(ReadFile(out_), "old report\r\n");
  EXPECT_EQ(ExitProc(), nullptr);
}

TEST_F(ReportFileTest, ALinkStaysALinkAndANewReportGetsTheUmasksMode) {
  const std::string real = dir_ / "real.dat";
  WriteFile(real, "old\r\n");
  // The relative target is resolved from the link's own directory, so it means real.dat beside it.
  ASSERT_EQ(symlink("real.dat", out_.c_str()), 0);
  ReportFile f;
  ASSERT_TRUE(f.Open(out_.c_str(), input_).ok());
  Write(f.writer(), "new\r\n");
  ASSERT_TRUE(f.Close().ok());
  EXPECT_TRUE(std::filesystem::is_symlink(out_));
  EXPECT_EQ(ReadFile(real), "new\r\n");

  const std::string fresh = dir_ / "fresh.dat";
  // The umask belongs to the whole process, so it is put back before the checks. A new file gets
  // 0666 without 027, which is 0640.
  const mode_t old_mask = umask(027);
  ReportFile g;
  ASSERT_TRUE(g.Open(fresh.c_str(), input_).ok());
  ASSERT_TRUE(g.Close().ok());
  umask(old_mask);
  EXPECT_EQ(ReadFile(fresh), "");
  EXPECT_EQ(Mode(fresh), 0640u);
}

TEST_F(ReportFileTest, TheInputItselfAndADirectoryAreRefusedAsBefore) {
  // A hard link has another name but is the same file, so comparing paths would not find out that
  // the output is the input.
  ASSERT_EQ(link(in_.c_str(), out_.c_str()), 0);
  ReportFile f;
  EXPECT_EQ(f.Open(out_.c_str(), input_).errnum, EBUSY);
  EXPECT_EQ(ReadFile(in_), "input\r\n");
  const std::string folder = dir_ / "folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ReportFile g;
  EXPECT_EQ(g.Open(folder.c_str(), input_).errnum, EISDIR);
  // Both refused objects still exist here: a failed Open must itself leave no temporary behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"KAP.DAT", "folder", "in.dat"}));
}

}  // namespace
}  // namespace zeeman
