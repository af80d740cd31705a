/*
 * Tests the export file, a 6104-byte image: 21 name slots of 100 bytes (2100), 40 register slots
 * of 100 bytes (to 6100), then the talk delay as a 32-bit little-endian value. BuildExportImage
 * makes the image, and WriteExportFile and ReadExportFile move it to and from disk.
 * ParseExportImage reads a possibly short span, leaving fields it cannot reach empty and the delay
 * 0.
 */
#include "ExportFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

AssociationFields SampleFields() {
  AssociationFields fields;
  for (std::size_t k = 0; k < NAME_COUNT; ++k) fields.Names[k] = "Name " + std::to_string(k);
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    // Addresses run 10.01, 11.01 and on, so slot i holds 10+i. The delay's four bytes all differ,
    // so their order in the image shows.
    fields.Addresses[i] = std::to_string(10 + i) + ".01";
  }
  fields.Addresses[8] = "";
  fields.TalkDelay = 0x01020304;
  return fields;
}

TEST(ExportFileTest, LayoutIsTheRecordImageThenTheTalkDelay) {
  AssociationFields fields = SampleFields();
  fields.Names[2] = std::string(120, 'L');  // cut to its slot
  const auto image = BuildExportImage(fields);
  ASSERT_EQ(image.size(), 6104u);

  // Name slot 1 starts at byte 100.
  EXPECT_EQ(0, std::memcmp(image.data() + 100, "Name 1\0", 7));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 200), 99),
            std::string(99, 'L'));
  // The 120-character name in slot 2 (bytes 200 to 299) keeps 99 characters, and byte 299 is its
  // terminator.
  EXPECT_EQ(image[299], 0);
  // Register slot 27 starts at 2100 + 2700 and holds 37.01, that is 10 + 27.
  EXPECT_EQ(0, std::memcmp(image.data() + 2100 + 100 * 27, "37.01\0", 6));
  // Talk delay little-endian at 6100.
  EXPECT_EQ(image[6100], 0x04);
  EXPECT_EQ(image[6101], 0x03);
  EXPECT_EQ(image[6102], 0x02);
  EXPECT_EQ(image[6103], 0x01);
  // Nothing but zeros behind the terminators and in the unused slots 28..39.
  for (std::size_t i = 2100 + 100 * 28; i < 6100; ++i) ASSERT_EQ(image[i], 0) << i;
  // Slot 0 holds "10.01" in bytes 2100 to 2104 and its terminator at 2105; everything after it in
  // the slot is zero.
  for (std::size_t i = 2100 + 6; i < 2200; ++i) ASSERT_EQ(image[i], 0) << i;
}

TEST(ExportFileTest, WriteThenReadGivesTheSameFields) {
  TempDir dir;
  const std::string path = dir.File("KRMExport.dat");
  const AssociationFields fields = SampleFields();
  ASSERT_TRUE(IsOk(WriteExportFile(path, fields)));
  EXPECT_EQ(std::filesystem::file_size(path), 6104u);

  AssociationFields read;
  ASSERT_TRUE(IsOk(ReadExportFile(path, read)));
  EXPECT_EQ(read.Names, fields.Names);
  EXPECT_EQ(read.Addresses, fields.Addresses);
  EXPECT_EQ(read.TalkDelay, fields.TalkDelay);

  // Replacing leaves exactly one file behind, the new one.
  AssociationFields other = fields;
  other.TalkDelay = 7;
  ASSERT_TRUE(IsOk(WriteExportFile(path, other)));
  // A single entry in the folder means the replace left no temporary or old file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
  ASSERT_TRUE(IsOk(ReadExportFile(path, read)));
  EXPECT_EQ(read.TalkDelay, 7);
}

TEST(ExportFileTest, ShortAndLongFiles) {
  const auto full = BuildExportImage(SampleFields());
  struct Case {
    const char* label;
    std::size_t size;
    std::size_t names;      // names that come out whole
    std::size_t addresses;  // addresses that come out whole
    std::int32_t talk_delay;
  };
  // At 2403 the cut falls three bytes into register slot 3, which starts at 2400, so that slot
  // reads "13." from "13.01". A delay that is only partly present, as at 6102, reads as 0.
  const Case cases[] = {
      {"empty", 0, 0, 0, 0},
      {"names only", 2100, 21, 0, 0},
      {"cut inside slot 3", 2100 + 300 + 3, 21, 3, 0},
      {"record without delay", 6100, 21, 28, 0},
      {"half a delay", 6102, 21, 28, 0},
      {"whole", 6104, 21, 28, 0x01020304},
  };
  const AssociationFields expected = SampleFields();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const AssociationFields read = ParseExportImage(std::span(full.data(), c.size));
    for (std::size_t k = 0; k < NAME_COUNT; ++k) {
      EXPECT_EQ(read.Names[k], k < c.names ? expected.Names[k] : "") << k;
    }
    for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
      if (i == c.addresses && c.size == 2100 + 300 + 3) {
        EXPECT_EQ(read.Addresses[i], "13.") << "the part of the slot that the file reaches";
      } else {
        EXPECT_EQ(read.Addresses[i], i < c.addresses ? expected.Addresses[i] : "") << i;
      }
    }
    EXPECT_EQ(read.TalkDelay, c.talk_delay);
  }

  // A longer file is read by its first 6104 bytes.
  TempDir dir;
  std::vector<std::uint8_t> longer(full.begin(), full.end());
  // Bytes beyond 6104 are filled with 0xEE and must not reach any field.
  longer.resize(9000, 0xEE);
  WriteBytes(dir.File("long.dat"), longer);
  AssociationFields read;
  ASSERT_TRUE(IsOk(ReadExportFile(dir.File("long.dat"), read)));
  EXPECT_EQ(read.Addresses, expected.Addresses);
  EXPECT_EQ(read.TalkDelay, expected.TalkDelay);
}

// Reading or writing a path in a missing folder fails with the path in the reason; reading a
// folder fails as well.
TEST(ExportFileTest, FailuresNameTheFile) {
  TempDir dir;
  AssociationFields fields;
  const std::string missing = dir.File("absent/KRMExport.dat");
  for (const Status& failed :
       {ReadExportFile(missing, fields), WriteExportFile(missing, SampleFields())}) {
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.Reason().find(missing), std::string::npos) << failed.Reason();
  }
  EXPECT_FALSE(ReadExportFile(dir.Path().string(), fields));  // a folder
}

}  // namespace
}  // namespace windrel
