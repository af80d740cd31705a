// The paths that end the process, and the real viewer. The death tests re-run the test in a
// fresh process; the child works in the parent's temporary directory (see TempDirTest).
#include <gtest/gtest.h>

#include <string>

#include "DebugLog.h"
#include "DiagTestSupport.h"
#include "LogViewer.h"

namespace windrel::testing {
namespace {

class DebugLogExitTest : public TempDirTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDirTest::SetUp();
    marker_ = dir_ / "viewed";
    setenv("WINDREL_VIEWER", WriteViewerScript(dir_, marker_).c_str(), 1);
  }
  void TearDown() override {
    unsetenv("WINDREL_VIEWER");
    TempDirTest::TearDown();
  }
  std::filesystem::path marker_;
};

TEST_F(DebugLogExitTest, ThirdFailureEndsTheProcessAfterWritingTheTail) {
  {
    InheritDir inherit(dir_);
    EXPECT_EXIT(
        {
          DebugLog log;
          FakeOwner owner;
          log.SetState(1);
          log.Open("DORAZE", &owner, 1);
          log.Check(0, "first", "f.cpp", 1);
          log.Check(0, "second", "f.cpp", 2);
          if (owner.quitRequests != 2) _exit(10);
          log.Check(0, "third", "f.cpp", 3);
          _exit(11);  // not reached when the third failure ends the process
        },
        ::testing::ExitedWithCode(DEBUG_LOG_EXIT_CODE), "");
  }
  const std::string log = ReadText(LogPath());
  const std::vector<WrittenEvent> expected{{1, false}, {2, false}, {3, false}};
  EXPECT_EQ(WrittenEvents(log), expected);
  EXPECT_TRUE(log.ends_with("</table> \n\n\n</body> \n</html> \n")) << log;
  ASSERT_TRUE(WaitForFile(marker_)) << "the viewer was not started";
  EXPECT_EQ(ReadText(marker_), LogPath().string());
}

TEST_F(DebugLogExitTest, FailureWithoutOwnerEndsTheProcessAtOnce) {
  {
    InheritDir inherit(dir_);
    EXPECT_EXIT(
        {
          DebugLog log;
          log.SetState(1);
          log.Open("DORAZE", nullptr, 1);
          log.Check(0, "RS232.OpenCom(\"COM1\")", "KorvaneDlg.cpp", 5);
          _exit(11);
        },
        ::testing::ExitedWithCode(DEBUG_LOG_EXIT_CODE), "");
  }
  const std::string log = ReadText(LogPath());
  EXPECT_EQ(WrittenEvents(log), (std::vector<WrittenEvent>{{1, false}}));
  EXPECT_TRUE(log.ends_with("\n</body> \n</html> \n")) << log;
}

TEST_F(DebugLogExitTest, ViewerGetsTheLogPathAsItsOnlyArgument) {
  // A path with a space and a quote would break if it went through a shell.
  const std::string path = (dir_ / "it's a log.html").string();
  const Status started = StartLogViewer(path);
  ASSERT_TRUE(started) << started.Reason();
  ASSERT_TRUE(WaitForFile(marker_));
  EXPECT_EQ(ReadText(marker_), path);
}

TEST_F(DebugLogExitTest, ViewerThatCannotStartSaysWhy) {
  setenv("WINDREL_VIEWER", (dir_ / "no-such-viewer").c_str(), 1);
  const Status started = StartLogViewer("x.html");
  EXPECT_FALSE(started);
  EXPECT_NE(started.Reason().find("no-such-viewer"), std::string::npos) << started.Reason();
}

}  // namespace
}  // namespace windrel::testing
