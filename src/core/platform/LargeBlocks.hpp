#pragma once

namespace quelvo {

// Makes every allocation of 128 KiB or more a mapping of its own, returned to the system when
// freed. glibc otherwise raises its mapping threshold each time such a block is freed, after which
// the blocks of encoders made and closed on short-lived threads (one per recording segment) are
// carved from per-thread arenas and kept there, fragmented, for good. Each call also hands back
// what returnFreePagesToSystem does, on a thread of its own.
void returnLargeBlocksToSystem();

// Keeps the whole process on ordinary pages: libx264 asks for transparent huge pages for each of
// its buffers of about 2 MiB or more, rounded up to whole 2 MiB pages, so that with them every
// 720p encoder holds some 10 MB it never uses. Inherited by the processes it starts.
void keepPagesSmall();

// Hands the whole free pages inside malloc's arenas back to the system: the smaller blocks such
// threads freed leave them there, and only the top of an arena is given back on its own. Walks
// every arena, taking each one's lock in turn for a few milliseconds.
void returnFreePagesToSystem();

}  // namespace quelvo
