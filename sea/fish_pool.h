// The fish pool's rules that the tests and the drawing share.
#pragma once

namespace tw {

struct Fish;

// A creature swimming left is drawn from the mirrored sheet: its cells count
// from the other edge of its sheet.
void FaceLeft(Fish& f);

}  // namespace tw
