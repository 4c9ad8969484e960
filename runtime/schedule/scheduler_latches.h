// The game's own interrupt latches as the CPU block stores them: whether the
// vertical and the horizontal interrupt wait to be delivered. A header of its
// own, so that the save records reach them without standing on the
// scheduler (scheduler.cpp defines the functions).
#pragma once

struct SchedulerLatches {
    bool vint;
    bool hint;
};

SchedulerLatches scheduler_own_latches();
void scheduler_set_own_latches(SchedulerLatches latches);
