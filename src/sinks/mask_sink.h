// A line mask for least-squares deconvolution: the lines a selection kept
// (select/selected_source.h), sorted by wavelength, written at End as
//
//   N
//   lambda element depth excitation g_eff use     (N lines)
//
// each line "%9.4f %6.2f %6.3f %6.3f %6.3f %2d": the wavelength in nm as the
// list gives it (air or vacuum), the element code Z + charge / 100 (0 for a
// molecule, kept with --all-species),
// the central depth, the lower level's energy in eV, the effective Landé
// factor and 1 (used) or 0 (inside an exclusion region, or read as unused
// from a mask).  Each value is rounded half away from zero: an exact g_eff
// exactly, the others as the shortest decimal of their double (a listed
// value as the list writes it; a wavelength in Å moved to nm in decimal,
// so 5000.1235 Å is 500.0124 nm).  LF line ends.
//
// The lines put must have what a mask writes (a selection with
// depth_needed and needs_g keeps only such lines); a line that was not read,
// or lacks a value, is passed over.  The summary gives the closing lines of
// the run: the counts and the normalisation values of the used lines.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/bigrat.h"
#include "select/selection.h"
#include "sinks/sink.h"

namespace zeeman {

struct MaskEntry {
  double lambda_nm = 0;
  std::optional<double> lambda_A;  // a list's wavelength in Å, written as lambda_A / 10
  double code = 0;
  double depth = 0;
  double excitation_eV = 0;
  double g = 0;
  std::optional<BigRat> g_exact;
  bool used = true;
  long order = 0;  // the order put, for a stable sort
};

// The normalisation values of the used lines: the plain means, and the
// depth-weighted ones, lambda_d = sum(d lambda) / sum(d), g_d = sum(d g) /
// sum(d), (lambda g)_d = sum(d lambda g) / sum(d).
struct MaskSummary {
  long lines = 0, used = 0, in_regions = 0, unused_read = 0;
  double mean_lambda_nm = 0, mean_depth = 0, mean_g = 0;
  double lambda_d_nm = 0, g_d = 0, lambda_g_d_nm = 0;
  std::set<std::string> media;  // "air", "vacuum": what the lines' wavelengths are in
};

// One mask line's text, with its line end.
std::string MaskLineText(const MaskEntry& e);

// The exact value rounded to `decimals` places (half away from zero) as
// fixed text, right-aligned in `width`.
std::string FixedOfRat(const BigRat& r, int width, int decimals);

// The closing lines of a mask's run, each "zeeman: mask: ..." with its line
// end: the lines and how many are used, the medium of the wavelengths; the
// lines left out by reason (`counts` of the selection); the normalisation
// values of the used lines.
std::string MaskReport(const MaskSummary& summary, const VerdictCounts& counts);

class MaskSink : public LineSink {
 public:
  // The mask goes into `text` at End; the selection is kept by the caller.
  MaskSink(std::string& text, const Selection& selection)
      : text_(text), selection_(selection) {}

  Error Put(const Line& line) override;
  Error End() override;

  const MaskSummary& summary() const { return summary_; }
  // The lines as written, in their order (after End).
  const std::vector<MaskEntry>& entries() const { return entries_; }

 private:
  std::string& text_;
  const Selection& selection_;
  std::vector<MaskEntry> entries_;
  MaskSummary summary_;
};

}  // namespace zeeman
