#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "OperatorStore.h"
#include "RegistryStore.h"
#include "TempDir.h"

namespace windrel::operators {
namespace {

class OperatorStoreTest : public ::testing::Test {
 protected:
  std::string FileBytes() {
    std::string bytes;
    for (const char* suffix : {"", "-wal", "-journal"}) {
      std::ifstream in(path + suffix, std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
  }

  testing::TempDir dir;
  std::string path = dir.File("registry.db");
  RegistryStore store{path};
};

TEST_F(OperatorStoreTest, AddsListsAndFindsByPinAndBadge) {
  ASSERT_TRUE(AddOperator(store, "Maria", Role::Setter, "482913", "BADGE-0042-XY"));
  ASSERT_TRUE(AddOperator(store, "Anders", Role::Operator, "5566", std::nullopt));

  std::vector<OperatorRecord> all;
  ASSERT_TRUE(ListOperators(store, all));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "Anders");
  EXPECT_EQ(all[0].role, Role::Operator);
  EXPECT_TRUE(all[0].badgeHash.empty());
  EXPECT_EQ(all[1].name, "Maria");
  EXPECT_FALSE(all[1].badgeHash.empty());

  std::optional<OperatorRecord> found;
  ASSERT_TRUE(OperatorByPin(store, "482913", found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "Maria");
  ASSERT_TRUE(OperatorByBadge(store, "BADGE-0042-XY", found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "Maria");
  ASSERT_TRUE(OperatorByPin(store, "5566", found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "Anders");
  ASSERT_TRUE(OperatorByPin(store, "5567", found));
  EXPECT_FALSE(found);
  ASSERT_TRUE(OperatorByBadge(store, "BADGE-0042-XZ", found));
  EXPECT_FALSE(found);
}

TEST_F(OperatorStoreTest, TheStoreHoldsOnlyHashes) {
  ASSERT_TRUE(AddOperator(store, "Maria", Role::Setter, "93817264", "QX7731-BADGE"));
  ASSERT_TRUE(SetOperatorPin(store, "Maria", "40718352"));
  const std::string bytes = FileBytes();
  ASSERT_NE(bytes.find("Maria"), std::string::npos);  // the file is the one written
  EXPECT_EQ(bytes.find("93817264"), std::string::npos);
  EXPECT_EQ(bytes.find("40718352"), std::string::npos);
  EXPECT_EQ(bytes.find("QX7731"), std::string::npos);
  EXPECT_NE(bytes.find("$argon2"), std::string::npos);
}

TEST_F(OperatorStoreTest, ChangesRoleAndPinAndRemoves) {
  ASSERT_TRUE(AddOperator(store, "Maria", Role::Operator, "1234", std::nullopt));
  ASSERT_TRUE(SetOperatorRole(store, "maria", Role::Engineer));
  ASSERT_TRUE(SetOperatorPin(store, "Maria", "98765"));
  std::optional<OperatorRecord> found;
  ASSERT_TRUE(OperatorByPin(store, "1234", found));
  EXPECT_FALSE(found);
  ASSERT_TRUE(OperatorByPin(store, "98765", found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->role, Role::Engineer);

  ASSERT_TRUE(RemoveOperator(store, "MARIA"));
  std::vector<OperatorRecord> all;
  ASSERT_TRUE(ListOperators(store, all));
  EXPECT_TRUE(all.empty());
  const Status again = RemoveOperator(store, "Maria");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.Reason(), "there is no operator \"Maria\"");
}

TEST_F(OperatorStoreTest, RefusesBadInputAndClashes) {
  ASSERT_TRUE(AddOperator(store, "Maria", Role::Operator, "1234", "CARD-1"));
  struct Bad {
    const char* name;
    const char* pin;
    std::optional<std::string_view> badge;
    const char* reason;
  };
  const Bad cases[] = {
      {"", "5678", std::nullopt, "the operator's name is empty"},
      {" Ann", "5678", std::nullopt, "the operator's name \" Ann\" begins or ends with a space"},
      {"Ann ", "5678", std::nullopt, "the operator's name \"Ann \" begins or ends with a space"},
      {"An\tn", "5678", std::nullopt,
       "the operator's name holds a control character (byte 9) at position 3"},
      {"Ann", "123", std::nullopt, "a PIN is 4 to 12 digits, nothing else"},
      {"Ann", "1234567890123", std::nullopt, "a PIN is 4 to 12 digits, nothing else"},
      {"Ann", "12a4", std::nullopt, "a PIN is 4 to 12 digits, nothing else"},
      {"Ann", "5678", "", "the badge code is empty"},
      {"maria", "5678", std::nullopt, "there is an operator \"Maria\" already"},
      {"Ann", "1234", std::nullopt, "that PIN is another operator's; choose another"},
      {"Ann", "5678", "CARD-1", "that badge is \"Maria\"'s"},
  };
  for (const Bad& bad : cases) {
    const Status added = AddOperator(store, bad.name, Role::Operator, bad.pin, bad.badge);
    ASSERT_FALSE(added) << bad.name;
    EXPECT_EQ(added.Reason(), bad.reason);
  }
  std::vector<OperatorRecord> all;
  ASSERT_TRUE(ListOperators(store, all));
  EXPECT_EQ(all.size(), 1u);
  ASSERT_TRUE(AddOperator(store, "Ann", Role::Operator, "5678", std::nullopt));
  EXPECT_EQ(SetOperatorPin(store, "Ann", "1234").Reason(),
            "that PIN is another operator's; choose another");
  // An operator may keep the PIN she has.
  EXPECT_TRUE(SetOperatorPin(store, "Ann", "5678"));
  EXPECT_EQ(SetOperatorRole(store, "Bob", Role::Setter).Reason(), "there is no operator \"Bob\"");
}

TEST_F(OperatorStoreTest, ADamagedValueIsTold) {
  const RegValue junk = RegValue::Text("Eve", "boss\nx\ny");
  ASSERT_TRUE(store.WriteGroup(OPERATORS_KEY, std::span(&junk, 1)));
  std::vector<OperatorRecord> all;
  const Status listed = ListOperators(store, all);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.Reason(), "the stored operator \"Eve\" is damaged; remove it and add it again");
  EXPECT_TRUE(RemoveOperator(store, "Eve").Reason().find("damaged") != std::string::npos);
}

}  // namespace
}  // namespace windrel::operators
