// The report pass: one block of text per transition in the report file.
#pragma once

namespace zeeman {

// Reads `input_name`, writes `report_name`.  Returns true when the input ran
// to its stopping rule, false when a designation did not parse (the report
// then ends with the format-error line and the program is to end with 0).
bool ReportPass(const char* input_name, const char* report_name);

}  // namespace zeeman
