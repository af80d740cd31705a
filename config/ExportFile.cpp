/*
 * Lays the association fields out as a ControlDataRecord, copies its bytes into the front of the
 * image and appends the talk delay after it, then parses an image back by the same offsets.
 * Writing goes through ReplaceFileSafely. Reading goes through ReadFileFront, which passes
 * ParseExportImage at most EXPORT_FILE_SIZE bytes.
 */
#include "ExportFile.h"

#include <algorithm>
#include <cstring>

#include "FileReplace.h"
#include "LittleEndian.h"

namespace windrel {

std::array<std::uint8_t, EXPORT_FILE_SIZE> BuildExportImage(const AssociationFields& fields) {
  ControlDataRecord record{};
  for (std::size_t k = 0; k < NAME_COUNT; ++k) record.SetName(k, fields.Names[k]);
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) record.SetRegister(i, fields.Addresses[i]);
  std::array<std::uint8_t, EXPORT_FILE_SIZE> image{};
  std::memcpy(image.data(), &record, CONTROL_DATA_SIZE);
  // The cast to uint32 keeps the bit pattern, so a negative delay comes back as the same int32
  // when parsed.
  const FourBytes delay = ToLittleEndian(static_cast<std::uint32_t>(fields.TalkDelay));
  std::copy(delay.begin(), delay.end(), image.begin() + CONTROL_DATA_SIZE);
  return image;
}

AssociationFields ParseExportImage(std::span<const std::uint8_t> bytes) {
  AssociationFields fields;
  const auto text_at = [&](std::size_t offset) -> std::string {
    // A slot is cut to the bytes that remain, and an offset past the end gives an empty text, so a
    // short file never makes a read go past the span.
    if (offset >= bytes.size()) return {};
    return SlotText(reinterpret_cast<const char*>(bytes.data() + offset),
                    std::min(SLOT_SIZE, bytes.size() - offset));
  };
  for (std::size_t k = 0; k < NAME_COUNT; ++k) fields.Names[k] = text_at(k * SLOT_SIZE);
  // The offset is taken from the struct itself, so addresses are read exactly where the memcpy in
  // BuildExportImage put them.
  const std::size_t registers = offsetof(ControlDataRecord, Register);
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    fields.Addresses[i] = text_at(registers + i * SLOT_SIZE);
  }
  if (bytes.size() >= EXPORT_FILE_SIZE) {
    fields.TalkDelay =
        static_cast<std::int32_t>(FromLittleEndian(bytes.data() + CONTROL_DATA_SIZE));
  }
  return fields;
}

Status WriteExportFile(const std::string& path, const AssociationFields& fields) {
  const auto image = BuildExportImage(fields);
  return ReplaceFileSafely(path, std::as_bytes(std::span(image)));
}

Status ReadExportFile(const std::string& path, AssociationFields& fields) {
  std::vector<std::byte> bytes;
  if (Status read = ReadFileFront(path, EXPORT_FILE_SIZE, bytes); !read) return read;
  fields = ParseExportImage(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return Status::Ok();
}

}  // namespace windrel
