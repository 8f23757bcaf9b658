// Parameter markers of an SQL text: ":name" becomes the SQL engine's "?".
//
//   select * from t where a = :Val and b = 'x:y'
//   -> select * from t where a = ? and b = 'x:y'      (one parameter, Val)
//
// Rules: a ':' outside a quoted literal starts a name unless a second ':'
// follows ("::" is reduced to ':'). The name runs to the end of the text
// or, outside a literal, to the first blank, comma, semicolon, ')', CR or
// LF (no other character ends it: ":a=1" names "a=1"). A quote right after
// the ':' makes an embedded-literal name whose outer apostrophes, then
// double quotes, are removed. Both quote characters toggle the literal
// state. A zero character ends the text.
#pragma once

#include <string>

class TVarnelParams;

// Rewrites Text in place. With List, appends one ftUnknown parameter of
// parameter type ptUnknown per marker, in text order (repeated names too).
void CreateParams(TVarnelParams* List, std::string& Text);

// One leading and trailing apostrophe, then one leading and trailing double
// quote removed. An empty or one-character name is safe.
std::string StripLiterals(const std::string& Name);
