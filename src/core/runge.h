// The real Runge pattern of one transition.
#pragma once

#include "core/notes.h"
#include "core/pattern.h"

namespace zeeman {

// Fills `pattern` from the J and Lande factor of the lower (JL, GL) and upper
// (JU, GU) level.  False, with the record untouched, when a J is not whole or
// half-whole or the factors lie outside [-2, 5] (each with one note),
// or when JU - JL is not -1, 0 or +1 (a half-whole difference included), or
// the transition has no sigma entry (JL = JU = 0, or a negative J), or its
// entries before merging would exceed kMaxEntries (no note).  A NaN factor
// counts as out of range.  A pi/sigma normalisation mismatch above 1E-4 adds
// a note and goes on.  Notes are added to `notes`, nothing is written.
// It stays a bool with the caller's record: the reasons a report gives are
// its notes (the console lines of both passes, in their order), and the
// record is room the caller keeps, which a false leaves as it was.
bool SetRUNGE(TRunge& pattern, Real JL, Real GL, Real JU, Real GU,
              PatternNotes& notes);

// SetRUNGE's result and notes without the record, for a caller that needs
// only those (the report pass): the same guards, then for factors at least
// 2E-4 apart the verdict at once (no neighbours merge and the sums agree),
// else the same steps less the final scaling of the intensities.
bool CheckRUNGE(Real JL, Real GL, Real JU, Real GU, PatternNotes& notes);

}  // namespace zeeman
