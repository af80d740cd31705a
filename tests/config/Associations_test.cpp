/*
 * Tests the address and association rules. NextAddress gives the decimal successor of an mm.pp
 * address. CheckAssociations accepts or refuses a whole set of slot texts. ApplyAssociations
 * copies fields into a ControlDataRecord and a talk delay only when that check passes, and the
 * record's fixed slot accessors stop at 99 characters. Each check case starts from GoodAddresses
 * and spoils one slot, so a failure points at one rule.
 */
#include "Associations.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstring>

#include "NextAddress.h"

namespace windrel {
namespace {

TEST(NextAddressTest, IsTheDecimalSuccessorCarryingIntoTheMenu) {
  const struct {
    const char* address;
    const char* next;
  } cases[] = {
      {"03.11", "03.12"}, {"03.99", "04.00"}, {"09.99", "10.00"},   {"99.99", "100.00"},
      {"00.00", "00.01"}, {"09.98", "09.99"}, {"19.99", "20.00"},   {"71.64", "71.65"},
      {"", "00.01"},      {"ab.cd", "00.01"}, {" 05.10x", "05.11"},
  };
  // Garbage or empty input yields 00.01, and surrounding junk around digits is dropped, as "
  // 05.10x" shows.
  for (const auto& c : cases) EXPECT_EQ(NextAddress(c.address), c.next) << '"' << c.address << '"';
}

// Covers 00.00 through 99.98, every successor that stays at two menu digits; 99.99 to 100.00 is in
// the table above.
TEST(NextAddressTest, EveryTwoDigitAddressGetsItsSuccessor) {
  for (int n = 0; n < 9999; ++n) {
    char address[8], expected[8];
    std::snprintf(address, sizeof address, "%02d.%02d", n / 100, n % 100);
    std::snprintf(expected, sizeof expected, "%02d.%02d", (n + 1) / 100, (n + 1) % 100);
    ASSERT_EQ(NextAddress(address), expected) << address;
  }
}

// Tries several comma locales and skips when none is installed. The locale goes back to "C" before
// the comparison, so a failed expectation does not leave it changed.
TEST(NextAddressTest, IgnoresADecimalCommaLocale) {
  // The station runs under the desktop's locale; a comma locale must not change addresses.
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    if (::setlocale(LC_NUMERIC, name)) {
      chosen = name;
      break;
    }
  }
  if (!chosen) GTEST_SKIP() << "no decimal-comma locale installed";
  const std::string next = NextAddress("03.11");
  ::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(next, "03.12");
}

// A set that passes; each case below spoils one thing.
std::array<std::string, ASSOCIATION_COUNT> GoodAddresses() {
  // Filler slots get 70.10, 70.11 and so on, five characters each. The integer list runs 05.10 to
  // 05.13, and the queue runs 01.10 to 01.29, twenty consecutive parameters.
  std::array<std::string, ASSOCIATION_COUNT> a;
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "70.%02zu", i + 10);
    a[i] = text;
  }
  a[SLOT_INTEGER_LIST_START] = "05.10";
  a[SLOT_INTEGER_LIST_END] = "05.13";
  a[SLOT_QUEUE_START] = "01.10";
  a[SLOT_QUEUE_END] = "01.29";
  return a;
}

// Slots are 0-based, so "control 8" is slot 7. Per these cases, slot 7 and slot 27 are refused
// when empty, slots 8, 18 and 19 may be empty, and slot 9 takes any length. Letters pass on length
// alone, and a list end equal to its start passes.
TEST(AssociationCheckTest, AcceptsOrRefusesTheWholeSet) {
  struct Case {
    const char* label;
    std::size_t slot;
    const char* text;
    bool passes;
  };
  const Case cases[] = {
      {"as given", 0, "70.10", true},
      {"queue one too long", SLOT_QUEUE_END, "01.30", false},
      {"queue one too short", SLOT_QUEUE_END, "01.28", false},
      {"queue crossing into menu 4", SLOT_QUEUE_START, "03.90", false},  // needs 04.09
      {"letters have the length", 0, "ab.cd", true},
      {"control 8 empty", 7, "", false},
      {"control 9 empty", 8, "", true},
      {"control 10 any length", 9, "1", true},
      {"control 19 empty", 18, "", true},
      {"control 20 empty", 19, "", true},
      {"six characters", 20, "01.100", false},
      {"four characters", 27, "1.10", false},
      {"current row empty", 27, "", false},
      {"14-B before 14-A", SLOT_INTEGER_LIST_END, "05.09", false},
      {"14-B a menu before 14-A", SLOT_INTEGER_LIST_END, "04.99", false},
      {"14-B equal to 14-A", SLOT_INTEGER_LIST_END, "05.10", true},
      {"14-B in a later menu", SLOT_INTEGER_LIST_END, "06.00", true},
  };
  for (const Case& c : cases) {
    auto addresses = GoodAddresses();
    addresses[c.slot] = c.text;
    EXPECT_EQ(CheckAssociations(addresses).IsOk(), c.passes) << c.label;
  }
}

// The queue end must be the nineteenth successor of its start. From 09.85 that is 10.04, crossing
// into menu 10, while "09.104" is refused for having six characters.
TEST(AssociationCheckTest, QueueMustBeTwentyConsecutiveParameters) {
  const struct {
    const char* start;
    const char* end;
    bool passes;
  } cases[] = {
      {"01.10", "01.29", true}, {"01.10", "01.30", false},  {"03.90", "04.09", true},
      {"09.85", "10.04", true}, {"09.85", "09.104", false},
  };
  for (const auto& c : cases) {
    auto addresses = GoodAddresses();
    addresses[SLOT_QUEUE_START] = c.start;
    addresses[SLOT_QUEUE_END] = c.end;
    EXPECT_EQ(CheckAssociations(addresses).IsOk(), c.passes) << c.start << ".." << c.end;
  }
  // 99.90 never passes: its 19th successor, 100.09, has six characters.
  auto addresses = GoodAddresses();
  addresses[SLOT_QUEUE_START] = "99.90";
  std::string end = "99.90";
  // Nineteen steps from 99.90 reach 100.09, which fails the five-character format. Neither the
  // wrapped 00.09 nor 99.99 is taken as an end instead, so this start can never pass.
  for (int i = 0; i < 19; ++i) end = NextAddress(end);
  EXPECT_EQ(end, "100.09");
  for (const char* candidate : {"100.09", "00.09", "99.99"}) {
    addresses[SLOT_QUEUE_END] = candidate;
    EXPECT_FALSE(CheckAssociations(addresses)) << candidate;
  }
}

// A list that ends before it starts sends the administrator to control 14, not to the queue;
// a set that also fails the format or the queue is refused for those first.
TEST(AssociationCheckTest, AnIntegerListEndingBeforeItsStartHasItsOwnRefusal) {
  // The integer-list reason appears only when the format and the queue both pass. "ab.cd" passes
  // the length check but is read as 0, so it falls before 05.10.
  const struct {
    const char* label;
    const char* end;
    const char* queueEnd;
    const char* reason;
  } cases[] = {
      {"a parameter before", "05.09", "01.29", INTEGER_LIST_REFUSAL},
      {"a menu before", "04.99", "01.29", INTEGER_LIST_REFUSAL},
      {"letters, read as 0", "ab.cd", "01.29", INTEGER_LIST_REFUSAL},
      {"and the queue too long", "05.09", "01.30", ASSOCIATION_REFUSAL},
      {"and too short itself", "5.09", "01.29", ASSOCIATION_REFUSAL},
  };
  for (const auto& c : cases) {
    auto addresses = GoodAddresses();
    addresses[SLOT_INTEGER_LIST_END] = c.end;
    addresses[SLOT_QUEUE_END] = c.queueEnd;
    EXPECT_EQ(CheckAssociations(addresses).Reason(), c.reason) << c.label;
  }
  // The integer-list refusal names 14-B and does not mention control 16, which the general refusal
  // names for the queue.
  EXPECT_NE(std::string(INTEGER_LIST_REFUSAL).find("14-B"), std::string::npos);
  EXPECT_EQ(std::string(INTEGER_LIST_REFUSAL).find("control 16"), std::string::npos);
}

// The refusal is what the dialog's message box shows: the text of the station, in one line.
TEST(AssociationCheckTest, RefusalCarriesTheDialogText) {
  auto addresses = GoodAddresses();
  // "1.1" is shorter than mm.pp, so the whole set gets the general refusal text.
  addresses[0] = "1.1";
  const Status refused = CheckAssociations(addresses);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Reason(),
            "The register associations have not been properly configured. Make sure control 16 "
            "has EXACTLY 20 consecutive registers assigned for the queue. All fields must also be "
            "completed in the format mm.pp (where m is the menu and p is the parameter) before "
            "continuing.");
}

// A refused apply leaves the record byte for byte as before and the delay at 40. An accepted one
// cuts every text to 99 characters plus a terminator, copies even slot 8, and takes the delay.
TEST(ApplyAssociationsTest, CopiesEverythingCutTo99OnlyWhenTheCheckPasses) {
  ControlDataRecord data{};
  SetDefaultNames(data);
  data.SetRegister(0, "11.11");
  std::int32_t talk_delay = 40;

  AssociationFields fields;
  fields.Addresses = GoodAddresses();
  fields.Addresses[8] = std::string(150, 'x');  // a disabled field, copied as well
  for (std::size_t k = 0; k < NAME_COUNT; ++k) fields.Names[k] = "Name " + std::to_string(k);
  fields.Names[3] = std::string(100, 'N');
  fields.TalkDelay = 250;

  AssociationFields refused = fields;
  refused.Addresses[SLOT_QUEUE_END] = "01.30";
  const ControlDataRecord before = data;
  EXPECT_EQ(ApplyAssociations(refused, data, talk_delay).Reason(), ASSOCIATION_REFUSAL);
  EXPECT_EQ(0, std::memcmp(&before, &data, sizeof data));
  EXPECT_EQ(talk_delay, 40);

  ASSERT_TRUE(ApplyAssociations(fields, data, talk_delay));
  EXPECT_EQ(talk_delay, 250);
  EXPECT_EQ(data.NameText(3), std::string(99, 'N'));
  EXPECT_EQ(data.Name[3][99], '\0');
  EXPECT_EQ(data.NameText(20), "Name 20");
  EXPECT_EQ(data.RegisterText(8), std::string(99, 'x'));
  EXPECT_EQ(data.RegisterText(SLOT_QUEUE_START), "01.10");
  // Reading the record back through FieldsFromControlData returns the address applied to slot 0.
  EXPECT_EQ(FieldsFromControlData(data, talk_delay).Addresses[0], "70.10");
}

// Each value lies outside the accepted delay range, so the set is applied but talk_delay keeps 15.
TEST(ApplyAssociationsTest, TalkDelayOutsideItsRangeIsNotTaken) {
  for (std::int32_t delay : {-1, 2001}) {
    ControlDataRecord data{};
    std::int32_t talk_delay = 15;
    AssociationFields fields;
    fields.Addresses = GoodAddresses();
    fields.TalkDelay = delay;
    ASSERT_TRUE(ApplyAssociations(fields, data, talk_delay));
    EXPECT_EQ(talk_delay, 15) << delay;
  }
}

TEST(ControlDataTest, SlotTextsStopAt99CharactersWithoutANul) {
  ControlDataRecord data;
  // Every byte becomes 'z', so no slot holds a terminator, and the accessors still stop at 99
  // characters.
  std::memset(&data, 'z', sizeof data);
  EXPECT_EQ(data.NameText(20), std::string(99, 'z'));
  EXPECT_EQ(data.RegisterText(39), std::string(99, 'z'));
  data.SetRegister(5, "01.23");
  EXPECT_EQ(data.RegisterText(5), "01.23");
  // The rest of the slot is cleared, so old characters cannot reappear behind a new text.
  EXPECT_EQ(data.Register[5].Data[6], '\0');
  EXPECT_EQ(data.Register[5].Data[99], '\0');
  // Clearing slot 5 up to its byte 99 leaves slot 6 untouched.
  EXPECT_EQ(data.RegisterText(6), std::string(99, 'z'));
}

TEST(ControlDataTest, DefaultNames) {
  ControlDataRecord data{};
  SetDefaultNames(data);
  EXPECT_EQ(data.NameText(0), "Speed (RPM): ");
  EXPECT_EQ(data.NameText(11), "Traverse Home Position: ");
  EXPECT_EQ(data.NameText(16), "Move/Position(IN.)");
  EXPECT_EQ(data.NameText(20), "Delete Row");
  EXPECT_EQ(data.RegisterText(0), "");
}

}  // namespace
}  // namespace windrel
