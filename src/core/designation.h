// Level designations as line lists write them: a coupling code, the
// configuration, the term and J, each as its own text, read into the
// quantum numbers of the level's coupling scheme and its exact Lande factor.
//
// The forms taken (blanks around each text are ignored):
//   coupling   "LS", "JK", "LK", "JJ"; empty: told from the term's form;
//              any other code is kept as Coupling::kOther (no factor).
//   J          "2", "1.5", "2.0", "3/2" (only whole and half-whole values,
//              at most 999).
//   LS term    optional prefix letters, multiplicity 2S+1, letter, optional
//              odd mark: "z5P*", "a9D*", "3F", "5Po", "4D°".
//   JK term    "2[5/2]" with the core's J1 in the configuration
//              ("3p5.(2P*<3/2>).4p"), or J1 before the bracket ("3/2[9/2]",
//              "3+[0+]": a "+" adds one half); K in the brackets.
//   LK term    "2[3]" with the total L as the letter after "\ " at the end
//              of the configuration ("2s2.2p2.(3P).4f.\ F"), or before the
//              multiplicity in the term ("F 2[3]*").
//   JJ term    "(3/2,1/2)": j1 of the core and j2 of the outer electron.
//   hydrogenic "n=4", also "n= 4".
// The core of JK, LK and JJ is the parent term in parentheses just before
// the last orbital ("(2P*<3/2>)", "(8S<7/2>)"), or, without one, a single
// open electron or hole (the core "4d" is 2D).  The outer electron is the
// last orbital; its j may follow it as "<3/2>".
//
// An Error (reason only) means the text cannot be read at all: J, or the
// term's form.  A level that is read but whose factor cannot be had (a step
// that does not add up, a core the configuration does not give, a scheme
// without factors) is accepted: its g is empty and `reason` says why.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/coupling.h"
#include "core/rational.h"
#include "core/term.h"

namespace zeeman {

struct DesignatedLevel {
  Coupling coupling = Coupling::kLS;
  std::string configuration;  // as written, blanks around it removed
  std::string term;           // as written, blanks around it removed
  std::string prefix;         // letters before an LS multiplicity ("a", "z"), else empty
  Parity parity = Parity::kUnknown;
  Rat J;
  std::optional<Rat> L, S;    // LS only
  CoupledLevel momenta;       // the scheme's quantum numbers, as far as read
  std::optional<BigRat> g;
  std::optional<GParts> parts;  // g's orbital and spin parts, where g is set
  std::string reason;         // why g is empty; empty when g is set
};

struct DesignationOptions {
  Rat gs = kGsDirac;
  // The parity of a level whose term has no odd mark: kEven for lists that
  // mark every odd term, the level's known parity where the caller has it,
  // kUnknown otherwise.
  Parity unmarked = Parity::kUnknown;
};

// J as a list writes it ("1.5", "2.0", "2", "3/2", "7/2").
Error ParseJ(std::string_view text, Rat& J);

// One level from its coupling code, configuration, term and J.
Error ParseDesignation(std::string_view coupling, std::string_view configuration,
                       std::string_view term, std::string_view j_text,
                       const DesignationOptions& options, DesignatedLevel& out);

// One level from a compressed 10-character label ("3d7 4s a5F", "4p 2P",
// "s2p2 3P", "(3F)4d f2F") and J from its own column.  Labels that end in an
// LS term are evaluated; digits after the term's letter are the index of a
// repeated term ("d4 3F1", "6S1"), not J.  JK labels are evaluated where
// the core's term and K survive the label's width: the parent just before
// the outer electron, also with its opening parenthesis cut off ("5D)4f
// 3[4]"), J1 before the bracket, and K also where the closing bracket is
// cut off ("(3P)6f 1[3") and J1, l and J allow it.  "n=4" (also "n= 4") is
// hydrogenic.  JK labels without the core's term, labels cut off before
// their term is complete and other forms are accepted with J and a reason.
// The parity is options.unmarked (the reader decides it from both labels).
Error ParseGfallLabel(std::string_view label, std::string_view j_text,
                      const DesignationOptions& options, DesignatedLevel& out);

// The parity a gfall label gives its level, or unknown: the letter of the
// multiplet tables in front of its term (a-k even, s-z odd), else
// (-1)^(sum of l) of the electrons its configuration shows, where the rest
// is safely even.  Unknown where a parent term at the front has an even
// multiplicity and no letter (the open shell it stands for may be p3 or
// f7), and where the number of electrons shown is odd where J is whole or
// the reverse: the label then hides an open shell (a cut-off front,
// "s7S)5s 6S1", or a core left out, "9p 0+[1+]").  J as its column writes
// it; a J that does not parse leaves the letter only.
Parity LabelParity(std::string_view label, std::string_view j_text);

// A term symbol of --line as an LS level: J, L, S, its parity mark, and the
// factor with the given gs (or the reason it has none).  `term` is the
// symbol's text as written, kept in the record.
DesignatedLevel LevelOfTerm(const TermLevel& level, std::string_view term, Rat gs);

// The electric-dipole verdict of a transition between two levels:
//  - "J-forbidden": |dJ| > 1, J = 0 to 0, or J of different kinds;
//  - "parity-forbidden": both parities known and equal;
//  - "intercombination": E1 by J and parity, but both levels LS and the LS
//    rules broken (dS != 0, |dL| > 1 or L = 0 to 0);
//  - "E1": allowed;
//  - "unknown": J allows the line and a parity is unknown.
enum class LineKind { kE1, kIntercombination, kParityForbidden, kJForbidden, kUnknown };

const char* LineKindName(LineKind kind);

LineKind ClassifyLine(const DesignatedLevel& lower, const DesignatedLevel& upper);

}  // namespace zeeman
