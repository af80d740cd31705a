// Which journal a record came from. Coil numbers and event ids start again at 1 in a new file
// (one made after the old was moved aside as damaged, or removed), so a record's number alone
// does not tell it apart from another; a random identity made with the file and kept in it does.
#pragma once

#include <string>
#include <string_view>

namespace windrel::journal {

// A random UUID (version 4, RFC 9562) in its 36-character lower-case form.
std::string NewJournalId();

// Whether `text` is a UUID in that form (any version).
bool IsJournalId(std::string_view text);

}  // namespace windrel::journal
