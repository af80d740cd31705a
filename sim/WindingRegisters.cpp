/*
 * Turns the station's association addresses into the WindingRegisters the program uses, and reads
 * those addresses either from the CONTROL_DATA record under a registry key or from an export file.
 * Resolver parses each association slot as a parameter id and keeps only the first failure; later
 * calls then do nothing, so ResolveWindingRegisters can resolve every slot and check just once.
 * The row queue comes from a single start address, advanced with NextAddress for each further
 * register. Jog bits and the coil-complete flag are fixed parameters, and the traverse limits are
 * optional.
 */
#include "WindingRegisters.h"

#include "ControlData.h"
#include "ExportFile.h"
#include "NextAddress.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"

namespace windrel::sim {

namespace {

class Resolver {
 public:
  explicit Resolver(const std::array<std::string, ASSOCIATION_COUNT>& addresses)
      : addresses_(addresses) {}

  bool Slot(std::size_t slot, ParameterId& id) {
    // After the first failure every call returns false and leaves id untouched, so the first error
    // is the one reported.
    if (!failure_.empty()) return false;
    const std::optional<ParameterId> parsed = ParseParameterId(addresses_[slot]);
    if (!parsed) {
      failure_ = std::string("association \"") + ASSOCIATION_LABELS[slot] + "\" holds \"" +
                 addresses_[slot] + "\", not a parameter mm.pp";
      return false;
    }
    id = *parsed;
    return true;
  }

  std::optional<ParameterId> Optional(std::size_t slot) const {
    // Records no failure: an empty or unparsable address just gives nullopt.
    return ParseParameterId(addresses_[slot]);
  }

  bool Queue(std::array<ParameterId, QUEUE_SLOTS * ROW_FIELDS>& queue) {
    if (!Slot(SLOT_QUEUE_START, queue[0])) return false;
    std::string address = addresses_[SLOT_QUEUE_START];
    for (std::size_t k = 1; k < queue.size(); ++k) {
      // Each queue register follows the previous one; with 4 slots of 5 fields that is 19 steps
      // from the start address.
      address = NextAddress(address);
      const std::optional<ParameterId> parsed = ParseParameterId(address);
      if (!parsed) {
        failure_ = "the row queue from " + addresses_[SLOT_QUEUE_START] +
                   " runs past the last "
                   "parameter of the drive (its register " +
                   std::to_string(k + 1) + " would be " + address + ")";
        return false;
      }
      queue[k] = *parsed;
    }
    return true;
  }

  Status Result() const { return failure_.empty() ? Status::Ok() : Status::Failure(failure_); }

 private:
  const std::array<std::string, ASSOCIATION_COUNT>& addresses_;
  std::string failure_;
};

ParameterId Fixed(const char* text) {
  // Used only on the built-in constant texts, which are expected to parse.
  return *ParseParameterId(text);
}

}  // namespace

Status ResolveWindingRegisters(const std::array<std::string, ASSOCIATION_COUNT>& addresses,
                               WindingRegisters& out) {
  WindingRegisters registers;
  Resolver resolve(addresses);
  // The live controls come from the first association slots, 0 up to live.size() - 1.
  for (std::size_t i = 0; i < registers.live.size(); ++i) resolve.Slot(i, registers.live[i]);
  resolve.Slot(5, registers.cycleStart);
  resolve.Slot(6, registers.cycleStop);
  resolve.Slot(7, registers.cycleResume);
  resolve.Slot(10, registers.mode);
  resolve.Slot(12, registers.homePosition);
  resolve.Slot(15, registers.rowCount);
  resolve.Slot(16, registers.dataReady);
  resolve.Slot(17, registers.home);
  resolve.Slot(22, registers.pulse);
  resolve.Slot(23, registers.error);
  resolve.Slot(27, registers.currentRow);
  resolve.Queue(registers.queue);
  // On failure `out` stays untouched; it is written only after every required slot has resolved.
  if (Status status = resolve.Result(); !status) return status;
  // Absent limits are allowed; Jog and UpdateSpeeds apply limits only when both are present.
  registers.traverseMin = resolve.Optional(20);
  registers.traverseMax = resolve.Optional(21);
  for (std::size_t i = 0; i < registers.jog.size(); ++i) {
    registers.jog[i] = Fixed(JOG_BIT_TEXTS[i]);
  }
  registers.coilComplete = Fixed(COIL_COMPLETE_TEXT);
  out = registers;
  return Status::Ok();
}

Status ReadStoredAddresses(const std::string& registryPath,
                           std::array<std::string, ASSOCIATION_COUNT>& addresses) {
  RegistryStore store(registryPath);
  RegistryKey key;
  if (Status opened = store.OpenKey(SETTINGS_KEY, key); !opened) return opened;
  if (!key.IsOpen()) {
    return Status::Failure(registryPath + " holds no station settings (no key \"" + SETTINGS_KEY +
                           "\")");
  }
  // A shorter value fills the front of the record, as the station reads it.
  ControlDataRecord record{};
  QueryResult read;
  // Query fills as much of the record as the value holds; read.status says whether it was read,
  // missing or too large.
  if (Status queried = key.Query("CONTROL_DATA", &record, sizeof record, read); !queried) {
    return queried;
  }
  switch (read.status) {
    case QueryStatus::Read:
      break;
    case QueryStatus::Missing:
      return Status::Failure(registryPath + " holds no register associations (\"CONTROL_DATA\")");
    case QueryStatus::TooLarge:
      return Status::Failure(registryPath + ": \"CONTROL_DATA\" has " + std::to_string(read.size) +
                             " bytes, more than the " + std::to_string(sizeof record) +
                             " of the record");
  }
  addresses = FieldsFromControlData(record, 0).Addresses;
  return Status::Ok();
}

Status ReadExportedAddresses(const std::string& exportPath,
                             std::array<std::string, ASSOCIATION_COUNT>& addresses) {
  AssociationFields fields;
  if (Status read = ReadExportFile(exportPath, fields); !read) return read;
  addresses = fields.Addresses;
  return Status::Ok();
}

}  // namespace windrel::sim
