/*
 * Writes a readable listing of the settings key for maintenance. WriteSettingsReport goes in a
 * fixed order: the store's path, then each stored value decoded by its type through WriteKey, then
 * the table's settings not yet stored, shown with their defaults. The two passwords' states and
 * the plant password's state come next, and the association table decoded from CONTROL_DATA comes
 * last. The list of values that WriteKey fills is what both the defaults check and the association
 * table work from.
 */
#include "SettingsReport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iomanip>

#include "Associations.h"
#include "CNumber.h"
#include "LittleEndian.h"
#include "Passwords.h"
#include "PlantPassword.h"
#include "QuotedText.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SettingTable.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

// Reads the first four bytes; each caller checks that the data holds exactly four.
std::uint32_t LittleEndian32(const std::vector<std::uint8_t>& data) {
  return FromLittleEndian(data.data());
}

// Two lowercase hex digits per byte, separated by spaces, for the first `shown` bytes, then " ..."
// if more follow: {0x0a, 0xff} gives "0a ff".
std::string Hex(const std::vector<std::uint8_t>& data, std::size_t shown = 32) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < std::min(shown, data.size()); ++i) {
    if (i) text += ' ';
    text += DIGITS[data[i] >> 4];
    text += DIGITS[data[i] & 15];
  }
  if (data.size() > shown) text += " ...";
  return text;
}

// Stored texts are shown whole, escaped so that they cannot garble the terminal.
std::string Quoted(std::string_view text) {
  return QuotedText(text, std::string_view::npos);
}

std::string FloatText(std::uint32_t bits) {
  float value;
  // The four stored bits are reinterpreted as the float they hold.
  std::memcpy(&value, &bits, sizeof value);
  return ShortestText(value);
}

std::string Decoded(const RegValue& value) {
  const std::string size = std::to_string(value.data.size()) + " bytes";
  switch (value.type) {
    case REG_DWORD:
      // A DWORD of any other size is shown as raw bytes instead of being read past its end.
      if (value.data.size() != 4) return "REG_DWORD, " + size + ": " + Hex(value.data);
      return std::to_string(static_cast<std::int32_t>(LittleEndian32(value.data)));
    case REG_SZ: {
      const auto* text = reinterpret_cast<const char*>(value.data.data());
      // The text runs to its first NUL within the data; without one, the whole data is shown and
      // marked.
      const auto* nul = static_cast<const char*>(std::memchr(text, '\0', value.data.size()));
      const std::size_t length = nul ? static_cast<std::size_t>(nul - text) : value.data.size();
      return Quoted(std::string_view(text, length)) + (nul ? "" : " (no terminating NUL)");
    }
    case REG_BINARY:
      // Only a four-byte value of a Float32 setting is decoded as a float; any other binary value
      // is shown as hex.
      if (const SettingDescription* setting = FindSetting(value.name);
          setting && setting->kind == SettingKind::Float32 && value.data.size() == 4) {
        return FloatText(LittleEndian32(value.data)) + " (bytes " + Hex(value.data) + ")";
      }
      return "REG_BINARY, " + size + ": " + Hex(value.data);
    default:
      return "type " + std::to_string(value.type) + ", " + size + ": " + Hex(value.data);
  }
}

bool IsPassword(const std::string& name) {
  return name == PasswordValueName(PasswordKind::Admin) ||
         name == PasswordValueName(PasswordKind::Exit);
}

void WriteAssociationTable(const RegValue& value, std::ostream& out) {
  ControlDataRecord data{};
  // The record starts zeroed, and at most its own size is copied, so a shorter value leaves the
  // rest zero and a longer one is cut; the heading notes any size mismatch.
  std::memcpy(&data, value.data.data(), std::min(value.data.size(), sizeof data));
  out << "Associations" << (value.data.size() == sizeof data ? "" : " (record is not 6100 bytes)")
      << ":\n";
  out << "  " << std::left << std::setw(5) << "Slot" << std::setw(28) << "Label" << std::setw(9)
      << "Address"
      << "Name\n";
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    out << "  " << std::setw(5) << i << std::setw(28) << ASSOCIATION_LABELS[i];
    // Slots below NAME_COUNT also carry a name, shown after the letter 'A' + i, so slot 2 shows C;
    // the other slots show only their address.
    if (i < NAME_COUNT) {
      out << std::setw(9) << Quoted(data.RegisterText(i)) << static_cast<char>('A' + i) << ' '
          << Quoted(data.NameText(i)) << '\n';
    } else {
      out << Quoted(data.RegisterText(i)) << '\n';
    }
  }
}

// A setting's name in its column, and at least one space after a name as wide as the column.
void WriteName(std::ostream& out, std::string_view name) {
  constexpr std::size_t COLUMN = 18;
  // With a column of 18, a 5-character name gets 13 spaces and a 20-character name gets one.
  out << "  " << name << std::string(name.size() < COLUMN ? COLUMN - name.size() : 1, ' ');
}

Status WriteKey(RegistryStore& store, const char* name, const char* when_missing, std::ostream& out,
                std::vector<RegValue>& values) {
  out << '[' << name << "]\n";
  // Cleared first, so a missing key leaves the caller an empty list.
  values.clear();
  RegistryKey key;
  if (Status opened = store.OpenKey(name, key); !opened) return opened;
  if (!key.IsOpen()) {
    out << "  " << when_missing << '\n';
    return Status::Ok();
  }
  if (Status listed = key.Enumerate(values); !listed) return listed;
  for (const RegValue& value : values) {
    if (IsPassword(value.name)) continue;  // listed with the passwords, without the hash
    WriteName(out, value.name);
    // The record is shown only by its size here; its table follows at the end of the report.
    if (value.name == "CONTROL_DATA") {
      out << value.data.size() << " bytes, associations below\n";
    } else {
      out << Decoded(value) << '\n';
    }
  }
  return Status::Ok();
}

// Settings added after a station was set up are not in its store until the next save; the
// station runs on their defaults meanwhile, and the listing says so.
void WriteDefaultsNotStored(RegistryStore& store, const std::vector<RegValue>& stored,
                            std::ostream& out) {
  // The values of a freshly built record stand for the defaults the station runs on.
  SystemSetup defaults(&store);
  for (const RegValue& value : defaults.StoredValues()) {
    const bool found = std::any_of(stored.begin(), stored.end(),
                                   [&](const RegValue& s) { return s.name == value.name; });
    // The record has no single default worth listing, so it is skipped.
    if (found || value.name == "CONTROL_DATA") continue;
    WriteName(out, value.name);
    out << Decoded(value) << " (not stored: the default)\n";
  }
}

}  // namespace

Status WriteSettingsReport(RegistryStore& store, std::ostream& out) {
  out << "Registry: " << store.Path() << "\n\n";
  std::vector<RegValue> settings;
  if (Status written = WriteKey(store, SETTINGS_KEY, "(not set up)", out, settings); !written) {
    return written;
  }
  // An absent or empty settings key has nothing to compare against, so no defaults are listed.
  if (!settings.empty()) WriteDefaultsNotStored(store, settings, out);
  for (PasswordKind kind : {PasswordKind::Admin, PasswordKind::Exit}) {
    PasswordState state = PasswordState::Default;
    // A password state that cannot be read ends the report with that failure.
    if (Status read = GetPasswordState(store, kind, state); !read) return read;
    WriteName(out, PasswordValueName(kind));
    out << (state == PasswordState::Set ? "set" : "default") << '\n';
  }
  PlantPasswordState plant = PlantPasswordState::NotSet;
  if (Status read = PlantPassword::BesideStore(store.Path()).State(plant); !read) return read;
  WriteName(out, "PlantPassword");
  out << PlantPasswordStateText(plant) << '\n';
  // The association table is written last, after all the one-line entries.
  for (const RegValue& value : settings) {
    if (value.name == "CONTROL_DATA") {
      out << '\n';
      WriteAssociationTable(value, out);
    }
  }
  return Status::Ok();
}

}  // namespace windrel
