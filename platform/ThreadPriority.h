#pragma once

namespace korvel {

// Lets the calling thread yield the processor to the others, the window's above all:
// for work in the background that nobody waits for.
void LowerThisThreadsPriority();

}  // namespace korvel
