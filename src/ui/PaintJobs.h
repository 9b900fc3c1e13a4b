#pragma once

// Qt's raster engine splits every blend of more than about a hundred spans (a card's rounded
// outline, a gradient tile, a large image), and its image conversions and scaling, into jobs
// for the shared thread pool, then waits for them all. This application keeps one pool thread
// (each idle one holds its stack's pages), so the split gains nothing, and each hand-off
// (waking the helper, waiting for it) costs more than the pixels: a millisecond or more per
// page on a virtual machine. Jobs that Qt's GUI library starts this way run at once on the
// thread that starts them, which waits for them anyway; every other job goes to the pool.
namespace PaintJobs {
// Sets the shared pool to its one thread: otherwise it grows to a thread per core at the first
// painted window and keeps them idle for half a minute. (Also what links the stand-in in.)
void configure();
// How many of Qt's jobs have run in place so far (in this process, on any thread).
int inlined();
}  // namespace PaintJobs
