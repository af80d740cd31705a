// Parameters of the drive program that the station uses at fixed addresses, and the scales
// with which fractional quantities travel as whole numbers.
#pragma once

namespace windrel {

inline constexpr const char* SPINDLE_ADDRESS = "1.1";  // the only drive address used
inline constexpr unsigned DATA_SIZE = 12;              // size of every read buffer

inline constexpr const char* COIL_COMPLETE_PARAMETER = "71.65";
inline constexpr const char* TRAVERSE_JOG_FORWARD_PARAMETER = "01.23";
inline constexpr const char* TRAVERSE_JOG_REVERSE_PARAMETER = "01.24";
inline constexpr const char* SPINDLE_JOG_FORWARD_PARAMETER = "01.25";
inline constexpr const char* SPINDLE_JOG_REVERSE_PARAMETER = "01.26";

// Values the station writes to command registers.
inline constexpr const char* CYCLE_START_VALUE = "+1";
inline constexpr const char* CYCLE_STOP_VALUE = "+2";
inline constexpr const char* CYCLE_RESUME_VALUE = "+4";

// Scales of the values polled from controls 1 to 5.
inline constexpr double SPINDLE_SPEED_SCALE = 10.0;
inline constexpr double SPINDLE_POSITION_SCALE = 10.0;
inline constexpr double LAYER_SCALE = 1.0;
inline constexpr double TRAVERSE_POSITION_SCALE = 1000.0;
inline constexpr double TRAVERSE_SPEED_SCALE = 100.0;

// Scales of the values written on RUN COIL and at start-up.
inline constexpr double HOME_POSITION_SCALE = 1000.0;
inline constexpr double TRAVERSE_LIMIT_SCALE = 1000.0;

// Scales of the five fields of a recipe row in the drive's row queue.
inline constexpr double ROW_POSITION_SCALE = 10.0;
inline constexpr double ROW_PITCH_SCALE = 10000.0;
inline constexpr double ROW_SPINDLE_RPM_SCALE = 10.0;
inline constexpr double ROW_TURNS_PER_LAYER_SCALE = 10.0;
inline constexpr double ROW_MOVE_POSITION_SCALE = 1000.0;

// The drive program's row queue: four rows of the five fields above, in consecutive parameters.
inline constexpr int ROW_QUEUE_ROWS = 4;
inline constexpr int ROW_FIELDS = 5;
inline constexpr int ROW_QUEUE_REGISTERS = ROW_QUEUE_ROWS * ROW_FIELDS;

}  // namespace windrel
