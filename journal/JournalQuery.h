// The WHERE part of a journal query, made from fixed conditions with their values bound, so
// that no filter text ever becomes part of the SQL.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "SqliteStatement.h"

namespace windrel::journal {

class QueryConditions {
 public:
  // `condition` is a fixed text with one '?' for `value`.
  void Add(const char* condition, std::variant<std::int64_t, std::string> value) {
    conditions_.push_back(condition);
    values_.push_back(std::move(value));
  }

  // " WHERE a AND b", or "" without conditions.
  std::string Sql() const {
    std::string sql;
    for (const char* condition : conditions_) {
      sql += sql.empty() ? " WHERE " : " AND ";
      sql += condition;
    }
    return sql;
  }

  void BindTo(detail::SqliteStatement& statement) const {
    int index = 1;
    for (const auto& value : values_) {
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        statement.Bind(index++, *number);
      } else {
        statement.Bind(index++, std::get<std::string>(value));
      }
    }
  }

 private:
  std::vector<const char*> conditions_;
  std::vector<std::variant<std::int64_t, std::string>> values_;
};

}  // namespace windrel::journal
