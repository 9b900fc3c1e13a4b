#include "ui/PaintJobs.h"

#include <QThreadPool>

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <utility>

namespace {

using StartFn = void (*)(QThreadPool*, std::function<void()>, int);

// The pool's own start, the next definition after this one.
StartFn poolStart()
{
    static const auto next = reinterpret_cast<StartFn>(dlvsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi", "Qt_6"));
    return next;
}

// Where the GUI library's code lies: a job is Qt's own when it is started from there.
struct Range {
    std::uintptr_t from = 0, to = 0;
    bool holds(const void* at) const
    {
        const auto a = reinterpret_cast<std::uintptr_t>(at);
        return a >= from && a < to;
    }
};

Range guiCode()
{
    static const Range range = [] {
        Range r;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) -> int {
                if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libQt6Gui.so")) return 0;
                auto* found = static_cast<Range*>(out);
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
                    found->from = info->dlpi_addr + segment.p_vaddr;
                    found->to = found->from + segment.p_memsz;
                    return 1;
                }
                return 0;
            },
            &r);
        return r;
    }();
    return range;
}

std::atomic<int> inlinedCount{0};

}  // namespace

// Stands in for the pool's start(std::function, priority) in this process. Qt's GUI library
// uses it only to split one piece of work and wait for every part at once, so doing the
// parts in place gives the same result, in the same order of completion as one helper would.
void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (guiCode().holds(__builtin_return_address(0))) {
        inlinedCount.fetch_add(1, std::memory_order_relaxed);
        functionToRun();
        return;
    }
    if (const StartFn next = poolStart()) next(this, std::move(functionToRun), priority);
}

namespace PaintJobs {
void configure() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

int inlined() { return inlinedCount.load(std::memory_order_relaxed); }
}  // namespace PaintJobs
