/*
 * Tests DebugLog directly and through the DEBUG_CHECK macro, each test in a temporary folder from
 * TempDirTest. The fixture resets one log and attaches a sink for messages when there is no owner,
 * plus a viewer launcher that only records the paths it is asked to show; FakeOwner counts quit
 * requests and keeps messages. A test opens the log with a title, an owner and a log-successes
 * flag, calls Check once per event, and closes it; Close writes the tail and shows the log only
 * after a result 0 failure. The expectations cover the exact HTML, numbering under Suspend and
 * Resume, the switched-off state, quit requests and an unwritable file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugCheck.h"
#include "DebugLog.h"
#include "DiagTestSupport.h"

namespace windrel::testing {
namespace {

// A log whose viewer only records the paths it was asked to show.
class DebugLogTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    StartFresh();
  }

  // A log as a fresh process has it, switched on, with the fakes attached.
  void StartFresh() {
    viewed.clear();
    // Reset gives a new run, with EventCount and QuitRequests back at 0, so looped tests call
    // StartFresh for each case; the fakes are attached after it.
    log.Reset();
    log.SetMessageSink(&sink);
    // The launcher records each path and reports success, so a test can tell whether and when
    // Close asked to show the log without starting any program.
    log.SetViewerLauncher([this](const std::string& path) {
      viewed.push_back(path);
      return Status::Ok();
    });
    // State 1 switches the log on; with state 0 every call does nothing, as
    // SwitchedOffDoesNothingAtAll shows.
    log.SetState(1);
  }

  DebugLog log;
  FakeOwner owner;
  FakeSink sink;
  std::vector<std::string> viewed;
};

TEST_F(DebugLogTest, WritesHeadEventTablesAndTailByteForByte) {
  log.Open("DORAZE", &owner, 1);
  log.Check(1, "RS232.OpenCom(\"COM1\")", "KorvaneDlg.cpp", 412);
  // Any result other than 0 and 1 is a failure that does not end the run; the code text is
  // written as it stands, markup characters included.
  log.Check(2, "count < limit && ok", "Transfer.cpp", 7);
  log.Close();

  // The head carries the title; each written event gets its own table, with a blue header for a
  // success and a red one for a failure, and Close adds the tail.
  const std::string expected =
      "<html> \n"
      "<head> \n"
      "<title>DORAZE Debugger File</title> \n"
      "</head> \n"
      "<body> \n"
      "\n"
      "<br> \n"
      "<table width=\"100%\" cellpadding=\"2\" cellspacing=\"0\" border=\"0\"> \n"
      "    <tr><td colspan=2 align=center bgcolor=\"3366CF\"><font face=\"Verdana, helvetica, "
      "sans-serif\" size=3 color=\"ffffff\"><B>Event 1 Succeded</B></font></td></tr> \n"
      "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp CODE:   </strong>  <FONT "
      "COLOR=\"#00006F\"><small>RS232.OpenCom(\"COM1\")</small></FONT></td></tr> \n"
      "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp RESULT: </strong>  <FONT "
      "COLOR=\"#00006F\"><small>1</small></FONT></td></tr> \n"
      "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp FILE:   </strong>  <FONT "
      "COLOR=\"#00006F\"><small>KorvaneDlg.cpp</small></FONT></td></tr> \n"
      "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp LINE:   </strong>  <FONT "
      "COLOR=\"#00006F\"><small>412</small></FONT></td></tr> \n"
      "</table> \n"
      "\n"
      "<br> \n"
      "<table width=\"100%\" cellpadding=\"2\" cellspacing=\"0\" border=\"0\"> \n"
      "    <tr><td colspan=2 align=center bgcolor=\"FF0000\"><font face=\"Verdana, helvetica, "
      "sans-serif\" size=3 color=\"ffffff\"><B>Event 2 Failed</B></font></td></tr> \n"
      "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp CODE:   </strong>  <FONT "
      "COLOR=\"#00006F\"><small>count < limit && ok</small></FONT></td></tr> \n"
      "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp RESULT: </strong>  <FONT "
      "COLOR=\"#00006F\"><small>2</small></FONT></td></tr> \n"
      "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp FILE:   </strong>  <FONT "
      "COLOR=\"#00006F\"><small>Transfer.cpp</small></FONT></td></tr> \n"
      "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp LINE:   </strong>  <FONT "
      "COLOR=\"#00006F\"><small>7</small></FONT></td></tr> \n"
      "</table> \n"
      "\n"
      "\n"
      "</body> \n"
      "</html> \n";
  EXPECT_EQ(ReadText(LogPath()), expected);
  EXPECT_EQ(log.Path(), LogPath().string());
  // Result 2 neither asks the owner to quit nor makes the log open for viewing.
  EXPECT_EQ(owner.quitRequests, 0);
  EXPECT_TRUE(viewed.empty());
  EXPECT_TRUE(owner.messages.empty());
}

// Open truncates whatever was there; with no checks, Close leaves only the head and the tail.
TEST_F(DebugLogTest, OpenEmptiesAnEarlierLog) {
  std::ofstream(LogPath()) << "left over from the last run";
  log.Open("DORAZE", &owner, 1);
  log.Close();
  EXPECT_EQ(ReadText(LogPath()),
            "<html> \n<head> \n<title>DORAZE Debugger File</title> \n</head> \n<body> \n\n"
            "\n</body> \n</html> \n");
}

TEST_F(DebugLogTest, SuspendedSuccessesAreCountedButNotWritten) {
  log.Open("DORAZE", &owner, 1);
  log.Check(1, "a", "f.cpp", 1);
  log.Suspend();
  log.Check(1, "b", "f.cpp", 2);
  log.Check(2, "c", "f.cpp", 3);  // failures are written even while suspended
  log.Resume();
  log.Check(1, "d", "f.cpp", 4);
  log.Close();

  // Event 2, a success while suspended, is counted but not written, so the written numbers skip
  // from 1 to 3 while EventCount reaches 4.
  const std::vector<WrittenEvent> expected{{1, true}, {3, false}, {4, true}};
  EXPECT_EQ(WrittenEvents(ReadText(LogPath())), expected);
  EXPECT_EQ(log.EventCount(), 4);
}

// Only the low byte of the log-successes flag counts.
TEST_F(DebugLogTest, LogSuccessesFlagUsesItsLowByte) {
  struct Case {
    int flag;
    bool successWritten;
  };
  // 0x100 has a zero low byte, so successes are not written; 0x1FF has low byte 0xFF, which counts
  // as on.
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{0x100, false}, Case{0x1FF, true}}) {
    SCOPED_TRACE(c.flag);
    StartFresh();
    log.Open("DORAZE", &owner, c.flag);
    log.Check(1, "a", "f.cpp", 1);
    log.Close();
    EXPECT_EQ(WrittenEvents(ReadText(LogPath())).size(), c.successWritten ? 1u : 0u);
  }
}

TEST_F(DebugLogTest, SwitchedOffDoesNothingAtAll) {
  log.SetState(0);
  log.Open("DORAZE", &owner, 1);
  log.Check(1, "a", "f.cpp", 1);
  log.Check(0, "b", "f.cpp", 2);
  log.Check(0, "c", "f.cpp", 3);
  log.Check(0, "d", "f.cpp", 4);  // would end the process if the log were on
  // Close returns 1 even when the log is switched off.
  EXPECT_EQ(log.Close(), 1);

  // Not even the log file is created.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_EQ(log.EventCount(), 0);
  EXPECT_EQ(owner.quitRequests, 0);
  EXPECT_TRUE(viewed.empty());
  EXPECT_TRUE(owner.messages.empty());
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DebugLogTest, CheckAlwaysReturnsOne) {
  log.Open("DORAZE", &owner, 1);
  // Check returns 1 for every result, failures and negative values included.
  for (int result : {1, 0, 2, -1}) EXPECT_EQ(log.Check(result, "x", "f.cpp", 1), 1) << result;
}

TEST_F(DebugLogTest, FirstTwoFailuresAskTheOwnerToQuit) {
  log.Open("DORAZE", &owner, 1);
  // Each result 0 failure asks the owner to quit once, and a success between two failures changes
  // nothing.
  log.Check(0, "RS232.OpenCom(\"COM1\")", "KorvaneDlg.cpp", 10);
  EXPECT_EQ(owner.quitRequests, 1);
  log.Check(1, "0 != SetTimer(TIMER_ID, 750, NULL)", "KorvaneDlg.cpp", 11);
  EXPECT_EQ(owner.quitRequests, 1);
  log.Check(0, "0 != KillTimer(TIMER_ID)", "KorvaneDlg.cpp", 12);
  EXPECT_EQ(owner.quitRequests, 2);
  EXPECT_EQ(log.QuitRequests(), 2);
  EXPECT_TRUE(viewed.empty()) << "the log is shown only once it is finished";

  log.Close();
  // Close shows the log once, by its path.
  EXPECT_EQ(viewed, std::vector<std::string>{LogPath().string()});
  const std::vector<WrittenEvent> expected{{1, false}, {2, true}, {3, false}};
  EXPECT_EQ(WrittenEvents(ReadText(LogPath())), expected);
}

TEST_F(DebugLogTest, LogIsOpenedForViewingOnlyAfterAFailureWithResultZero) {
  struct Case {
    const char* name;
    std::vector<int> results;
    bool viewed;
  };
  // Result 2 is written as a failure but never leads to the log being shown; only result 0 does.
  const std::vector<Case> cases{
      {"successes only", {1, 1}, false},
      {"result 2 only", {2}, false},
      {"one failure", {1, 0, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    FakeOwner fresh;
    log.Open("DORAZE", &fresh, 1);
    for (int result : c.results) log.Check(result, "x", "f.cpp", 1);
    EXPECT_TRUE(viewed.empty());
    log.Close();
    EXPECT_EQ(viewed.size(), c.viewed ? 1u : 0u);
  }
}

// A worker brackets its body and the drive function inside brackets its own writes; a
// worker may also overlap with the window's inline bracket. Neither may leave successes off.
TEST_F(DebugLogTest, NestedAndOverlappingSuspensionsRestoreSuccessLogging) {
  log.Open("DORAZE", &owner, 1);
  log.Suspend();  // worker
  log.Suspend();  // the drive function inside it
  log.Check(1, "inner", "f.cpp", 1);
  log.Resume();
  log.Check(1, "outer", "f.cpp", 2);
  log.Resume();
  log.Check(1, "after", "f.cpp", 3);
  log.Resume();  // one too many: changes nothing
  log.Check(1, "later", "f.cpp", 4);
  log.Close();

  // Successes come back only after the Resume that matches the first Suspend, so events 1 and 2
  // are not written; the extra Resume leaves logging on for event 4.
  const std::vector<WrittenEvent> expected{{3, true}, {4, true}};
  EXPECT_EQ(WrittenEvents(ReadText(LogPath())), expected);
}

// A folder where the log file should be: every attempt to write says so, and checking goes on.
TEST_F(DebugLogTest, UnwritableLogReportsEachAttemptAndKeepsChecking) {
  // A folder at the log's path makes every attempt to open the file fail.
  std::filesystem::create_directory(LogPath());
  log.Open("DORAZE", &owner, 1);
  EXPECT_EQ(owner.messages, std::vector<Message>{kCannotOpen});
  log.Check(1, "a", "f.cpp", 1);
  log.Suspend();
  log.Check(1, "quiet", "f.cpp", 2);  // writes nothing, but the file is still tried
  log.Resume();
  log.Check(0, "b", "f.cpp", 3);
  log.Close();

  // Five messages: one each for Open, the three checks, the suspended one included, and Close.
  EXPECT_EQ(owner.messages, std::vector<Message>(5, kCannotOpen));
  EXPECT_EQ(log.EventCount(), 3);
  // The result 0 failure still asks the owner to quit, though nothing could be written.
  EXPECT_EQ(owner.quitRequests, 1);
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DebugLogTest, UnwritableLogWithoutOwnerGoesToTheSink) {
  std::filesystem::create_directory(LogPath());
  log.Open("DORAZE", nullptr, 1);
  log.Check(1, "a", "f.cpp", 1);
  // With no owner the messages go to the sink: one for Open and one for the check.
  EXPECT_EQ(sink.messages, std::vector<Message>(2, kCannotOpen));
}

// The macro the station's code uses, on the process-wide log.
class DebugCheckMacroTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // TheDebugLog is shared by the whole process, so it is reset before and after each test to
    // keep one test's run out of the next.
    TheDebugLog().Reset();
    // The launcher only reports success, so a failure in these tests starts no program.
    TheDebugLog().SetViewerLauncher([](const std::string&) { return Status::Ok(); });
    DebugLogSetState(1);
    DebugLogOpen("DORAZE", &owner, 1);
  }
  void TearDown() override {
    TheDebugLog().Reset();
    TempDirTest::TearDown();
  }
  FakeOwner owner;
};

TEST_F(DebugCheckMacroTest, EvaluatesOnceAndRecordsTextFileAndLine) {
  int calls = 0;
  auto readValue = [&calls] {
    ++calls;
    return 12;
  };
  int result = 0;
  // clang-format off
  DEBUG_CHECK(0 != (result = readValue())); const int line = __LINE__;
  // clang-format on
  DebugLogClose();

  // The macro evaluates its expression exactly once, then records its source text unchanged, the
  // calling file and that line.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result, 12);
  const std::string log = ReadText(LogPath());
  EXPECT_NE(log.find("<small>0 != (result = readValue())</small>"), std::string::npos) << log;
  EXPECT_NE(log.find("<small>" + std::string(__FILE__) + "</small>"), std::string::npos);
  EXPECT_NE(log.find("<small>" + std::to_string(line) + "</small>"), std::string::npos);
  EXPECT_EQ(WrittenEvents(log), (std::vector<WrittenEvent>{{1, true}}));
}

TEST_F(DebugCheckMacroTest, FalseExpressionIsAFailure) {
  // A false expression counts as result 0: a failure that asks the owner to quit.
  DEBUG_CHECK(1 == 2);
  DebugLogClose();
  EXPECT_EQ(WrittenEvents(ReadText(LogPath())), (std::vector<WrittenEvent>{{1, false}}));
  EXPECT_EQ(owner.quitRequests, 1);
}

TEST_F(DebugCheckMacroTest, ResetStartsAFreshRun) {
  DEBUG_CHECK(false);
  TheDebugLog().Reset();
  EXPECT_EQ(TheDebugLog().EventCount(), 0);
  EXPECT_EQ(TheDebugLog().QuitRequests(), 0);
  DEBUG_CHECK(false);  // switched off again: no quit, no exit
  // Still one: only the check before Reset reached the owner.
  EXPECT_EQ(owner.quitRequests, 1);
}

}  // namespace
}  // namespace windrel::testing
