// The name of each line's input file in the JSON and the CSV of a run over
// several FILEs: the JSON object's first member "file", the CSV's first
// column "file".  A sink around the JSON or the CSV sink, adding to what
// that one writes into the text they share; the inner sink's bytes stay as
// they are after the name.
#pragma once

#include <string>
#include <string_view>

#include "sinks/sink.h"

namespace zeeman {

class FileColumnSink : public LineSink {
 public:
  // `inner` writes into `text`; `csv` says which it is.  A CSV with the line
  // lists' columns pads the rows of fixed-column lines with the `padding`
  // empty fields those lack, so that files of both kinds make one table.
  FileColumnSink(LineSink& inner, std::string& text, bool csv, long padding);

  // The padding of a CSV whose header is `list_header`, for the rows of
  // fixed-column lines, whose own header is `header`.
  static long Padding(std::string_view list_header, std::string_view header);

  Error Begin() override;
  Error Put(const Line& line) override;
  Error End() override { return inner_.End(); }

 private:
  // The name's text for `file`: `"file":"NAME",` or `NAME,`.
  const std::string& Prefix(const std::string& file);

  LineSink& inner_;
  std::string& text_;
  bool csv_;
  std::string file_, prefix_;  // the last file named, and its text
  std::string padding_;        // the empty list columns of a fixed line's row
};

}  // namespace zeeman
