/*
 * Builds the debug log's pieces as strings: the file name from the title, an HTML head, one table
 * per event, and the closing tail. The caller writes them in that order: the head once, a table
 * per checked call, and the tail at close. Every label and value is inserted as given, without
 * escaping.
 */
#include "DebugLogFormat.h"

namespace windrel {

namespace {

std::string DetailRow(std::string_view label, std::string_view value) {
  std::string row = "    <tr><td bgcolor=\"DDDDDD\"><strong>&nbsp &nbsp ";
  row += label;
  row += "</strong>  <FONT COLOR=\"#00006F\"><small>";
  row += value;
  row += "</small></FONT></td></tr> \n";
  return row;
}

}  // namespace

std::string DebugLogFileName(std::string_view title) {
  // The title "Coil" gives "Coil_DebugLog.html".
  return std::string(title) + "_DebugLog.html";
}

std::string DebugLogHead(std::string_view title) {
  std::string head = "<html> \n<head> \n<title>";
  head += title;
  head += " Debugger File</title> \n</head> \n<body> \n\n";
  return head;
}

std::string DebugLogEventTable(int event, bool succeeded, std::string_view code, int result,
                               std::string_view file, int line) {
  std::string table =
      "<br> \n"
      "<table width=\"100%\" cellpadding=\"2\" cellspacing=\"0\" border=\"0\"> \n"
      "    <tr><td colspan=2 align=center bgcolor=\"";
  // The event's banner is blue for a success and red for a failure; the word after the event
  // number differs the same way.
  table += succeeded ? "3366CF" : "FF0000";
  table += "\"><font face=\"Verdana, helvetica, sans-serif\" size=3 color=\"ffffff\"><B>Event ";
  table += std::to_string(event);
  table += succeeded ? " Succeded" : " Failed";
  table += "</B></font></td></tr> \n";
  // Each detail is its own row, with the label's padding kept inside the bold cell.
  table += DetailRow("CODE:   ", code);
  table += DetailRow("RESULT: ", std::to_string(result));
  table += DetailRow("FILE:   ", file);
  table += DetailRow("LINE:   ", std::to_string(line));
  table += "</table> \n\n";
  return table;
}

std::string DebugLogTail() {
  return "\n</body> \n</html> \n";
}

}  // namespace windrel
