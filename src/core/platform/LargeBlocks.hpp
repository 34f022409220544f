#pragma once

namespace quelvo {

// Makes every allocation of 128 KiB or more a mapping of its own, returned to the system when
// freed. glibc otherwise raises its mapping threshold each time such a block is freed, after which
// the blocks of encoders made and closed on short-lived threads (one per recording segment) are
// carved from per-thread arenas and kept there, fragmented, for good. Idempotent.
void returnLargeBlocksToSystem();

}  // namespace quelvo
