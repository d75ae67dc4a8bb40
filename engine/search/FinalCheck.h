#pragma once

namespace zorvo::search {

// The final check's rivalry of a later candidate with the best one, from the score difference
// o and the penalty difference t (both in per cent, rounded up by a half): the score part alone,
// and the whole value u that the ambiguity is taken from.
float ScoreRivalry(float o, float t);
float Rivalry(float o, float t);
// The ambiguity of a rivalry: 999 above 10, 1 at or below 0, else 1..998.
int AmbiguityOf(float u);

}  // namespace zorvo::search
