/*
 * Stores the Control Customization dialog's help text as a fixed list of lines, each one an item
 * of the dialog's help list. The lines first sit in a local array, and a static_assert ties their
 * count to CUSTOMIZATION_HELP_LINE_COUNT. The exported std::array is then copied from that array.
 * Nothing here wraps or formats text: each string appears exactly as written, one list entry per
 * string.
 */
#include "CustomizationHelp.h"

#include <iterator>

namespace windrel {

namespace {

// The dashed separator between the sections of the text. It is undefined right after the array, so
// the name stays local to it.
#define WINDREL_HELP_RULE "------------------------------------------------------------------------"

// The first element joins two adjacent literals into one long line. The indented element after it
// continues the warning as a separate list item. Empty strings give blank list lines between the
// groups of the SYPT section. Adding or removing a line also requires changing
// CUSTOMIZATION_HELP_LINE_COUNT, or the static_assert below stops the build. The numbers in the
// text (memory locations, control numbers, the 20-register row queue) are only read by the
// operator; nothing in this file checks them against the code that uses the associations.
constexpr const char* LINES[] = {
    ("WARNING: Do not change the contents of this page if you are unsure of the outcome. "
     "Incorrect associations will make the system's actions unpredictable and "),
    "          unsafe.",
    WINDREL_HELP_RULE,
    "******************** Unidrive Setup Procedure ********************",
    "Set up both Unidrive drives this way before the station talks to them:",
    "1. Spindle drive: set the serial address (memory location 11.23) to 1.1.",
    "2. Traverse drive: set the serial address (memory location 11.23) to 1.2.",
    "3. Both drives: set the serial mode (11.24) to ANSI, the value 0.",
    "4. Both drives: set the baud rate (11.25) to 19.2, the value 2.",
    "5. Fit the UD71 module to the traverse drive.",
    "6. Fit the UD70 module to the spindle drive.",
    "7. Run a serial cable from COM1 of the touch-screen computer to the UD70 module.",
    WINDREL_HELP_RULE,
    "******************** Register Configuration ********************",
    "Each control on this page is associated with one drive register (a parameter).",
    "Enter every address as mm.pp: two digits for the menu, a point, two digits for",
    "the parameter within the menu.",
    "Example: to associate control 5 with register 3.11, enter 03.11.",
    "Trav. Min Pos. Address and Trav. Max Pos. Address: the traverse minimum and",
    "maximum are sent to these registers when the program starts. After changing",
    "them, restart the program so that the drive receives the new values.",
    "Program State Address: the station sets this register to 1 when the program",
    "starts and to 0 when the program closes.",
    "Error Detected Address: the station checks this register every few",
    "milliseconds. A value above 0 is shown to the operator as the error number,",
    "and the station then resets the register to 0.",
    WINDREL_HELP_RULE,
    "******************** Control Information For SYPT ********************",
    "Polled controls (1 to 5):",
    "  The station reads these registers over and over while the program runs",
    "  and shows their values to the operator.",
    "  Control 1: spindle speed.",
    "  Control 2: spindle position.",
    "  Control 3: layer.",
    "  Control 4: traverse position.",
    "  Control 5: traverse speed.",
    "",
    "Dynamic-write controls (6 to 11 and 18):",
    "  The station writes these registers when their button is pressed.",
    "  Control 6 (Cycle Start): sends 1.",
    "  Control 7 (Cycle Stop): sends 2.",
    "  Control 8 (Cycle Resume): sends 4.",
    "  Control 9 (Traverse Jog): sends the forward and reverse bits of the",
    "    button state.",
    "  Control 10 (Spindle Jog): sends the forward and reverse bits of the",
    "    button state.",
    "  Control 11 (mode): sends 0 for Auto Mode and 1 for Manual Mode.",
    "  Control 18 (Home): sends 1.",
    "  Controls 9 and 10 are not customizable; they always use these memory",
    "  addresses:",
    "    Traverse jog: 1.23 and 1.24.",
    "    Spindle jog: 1.25 and 1.26.",
    "",
    "Group-write controls (12 to 17):",
    "  The station sends these in order when RUN COIL is pressed.",
    "  Control 12: the number of layers.",
    "  Control 13: the traverse home position.",
    "  Control 14: the wire tension of each coil position, written to a list",
    "    of registers from 14-A (Integer List Start) to 14-B (Integer List End),",
    "    one register per coil.",
    "  Control 15: the winding direction, 0 for CCW and 1 for CW.",
    "  Control 16: the recipe rows.",
    "    16-A (Number Of Rows) receives the number of rows of the recipe.",
    "    16-B (Row Queue Start) to 16-C (Row Queue End) is the row queue:",
    "    exactly 20 consecutive registers that hold four rows of five values",
    "    each (position, pitch, spindle speed, turns per layer and move",
    "    position).",
    "    Row r of the recipe goes to queue slot r mod 4. The station fills all",
    "    four slots first and then keeps three rows ahead of the current row.",
    "    16-D (Current Row) is the row the drive program is winding, counted",
    "    from 0; the drive program sets it to -1 when it is idle.",
    "  Control 17: sends 1 when the initial data is in place, telling the",
    "    drive program that it may read the registers above.",
    "",
    "Registers consumed by the drive program:",
    "  Once the drive program has read a register that the station wrote, it",
    "  resets that register so that the station can tell the value was taken:",
    "  16-D (Current Row) back to -1, every other register back to 0.",
    "",
    "Writing the drive program:",
    "  Act on a dynamic-write register when it changes, then reset it to 0.",
    "  Wait for control 17 before reading the group-write registers and the",
    "  row queue.",
    "  Advance 16-D (Current Row) as each row is wound, so that the station",
    "  sends the next row into the slot that has just been freed.",
    "",
    "Before applying:",
    "  Every enabled field must hold an address in the form mm.pp.",
    "  The row queue must be EXACTLY 20 consecutive registers, so 16-C (Row",
    "  Queue End) is 19 registers after 16-B (Row Queue Start); for example",
    "  01.10 to 01.29, or 03.90 to 04.09 across two menus.",
    "  Apply Settings checks these rules and refuses a set that breaks them.",
    "  Export Settings writes this page to a file; Import Settings reads one",
    "  back into this page, to be checked and applied with Apply Settings.",
    "  Changes are kept only when System Admin is closed with Save and Apply.",
};

#undef WINDREL_HELP_RULE

// A line added or lost does not build.
static_assert(std::size(LINES) == CUSTOMIZATION_HELP_LINE_COUNT);

}  // namespace

// std::to_array copies the pointers into a std::array of the same length, so the exported size is
// fixed at compile time. The strings themselves are literals with static storage, so the pointers
// stay valid for the whole run.
const std::array<const char*, CUSTOMIZATION_HELP_LINE_COUNT> CUSTOMIZATION_HELP_LINES =
    std::to_array(LINES);

}  // namespace windrel
