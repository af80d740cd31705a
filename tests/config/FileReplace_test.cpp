// A file made a piece at a time replaces the old one whole or not at all: the pieces land in
// order, and a failed write or a producer that gives up leaves the old file and no temporary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "FileReplace.h"
#include "TempDir.h"

namespace windrel {
namespace {

// Views the string's characters as bytes without copying, so the span is valid only while `text`
// lives. The temporary built at each call site lasts to the end of that full expression, which
// covers the append.
std::span<const std::byte> Bytes(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// A thousand appends show that the pieces end up joined in call order and that "old" is gone
// entirely. The directory listing then shows that no temporary file is left.
TEST(ReplaceFileFrom, WritesThePiecesInOrder) {
  testing::TempDir dir;
  testing::WriteText(dir.Path() / "list.csv", "old");
  const Status written = ReplaceFileFrom(dir.File("list.csv"), [](const AppendBytes& append) {
    for (int i = 0; i < 1000; ++i) {
      if (!append(Bytes("line " + std::to_string(i) + "\n"))) return Status::Failure("write");
    }
    return Status::Ok();
  });
  ASSERT_TRUE(written.IsOk()) << written.Reason();
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(testing::ReadText(dir.Path() / "list.csv"), expected);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"list.csv"});
}

// Each case either breaks a system write or makes the producer fail. Either way the call must fail
// with a matching reason, "old" must stay intact, and the directory must hold only the one file.
TEST(ReplaceFileFrom, AFailureKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::function<void(FileWriteOps&)> breakIt;
    bool producerGivesUp;
    const char* reason;
  };
  const Case cases[] = {
      {"the disk fills up on the third piece",
       [](FileWriteOps& ops) {
         // The counter lives in the mutable lambda. Calls 1 and 2 reach the real write; call 3 and
         // later set ENOSPC and return -1.
         ops.write = [calls = 0](int fd, const void* data, size_t size) mutable -> ssize_t {
           if (++calls < 3) return ::write(fd, data, size);
           errno = ENOSPC;
           return -1;
         };
       },
       false, "No space left on device"},
      {"the producer cannot read what it writes", [](FileWriteOps&) {}, true,
       "the journal is not open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::WriteText(dir.Path() / "list.csv", "old");
    // Starts from the real system operations, and each case swaps in its broken one before the
    // call.
    FileWriteOps ops = FileWriteOps::System();
    c.breakIt(ops);
    const Status written = ReplaceFileFrom(
        dir.File("list.csv"),
        [&](const AppendBytes& append) {
          // The producer ignores append's results and carries on. A failed write must still
          // surface from ReplaceFileFrom even when the producer then returns Ok.
          for (int i = 0; i < 5; ++i) (void)append(Bytes("piece\n"));
          return c.producerGivesUp ? Status::Failure("the journal is not open") : Status::Ok();
        },
        ops);
    EXPECT_FALSE(written.IsOk());
    // The reason must contain the errno text or the producer's own message, so the caller learns
    // why the write failed.
    EXPECT_NE(written.Reason().find(c.reason), std::string::npos) << written.Reason();
    EXPECT_EQ(testing::ReadText(dir.Path() / "list.csv"), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"list.csv"});
  }
}

}  // namespace
}  // namespace windrel
