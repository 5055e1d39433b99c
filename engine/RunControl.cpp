#include "engine/RunControl.h"

namespace korvel {

namespace {

RunProgress ProgressOf(const RenameRun& run, std::size_t doneAtCancel)
{
    if (run.Cancelled())
        return {RunProgress::Stage::GoingBack, run.Done() - doneAtCancel, run.Total() - doneAtCancel};
    // Every file takes two renames, one per step.
    return {RunProgress::Stage::Renaming, run.Done() / 2, run.Total() / 2};
}

}  // namespace

void DriveRun(RenameRun& run, RunControl& control)
{
    std::size_t doneAtCancel = 0;
    control.Publish(ProgressOf(run, doneAtCancel));
    while (!run.Finished()) {
        if (!run.Cancelled() && control.CancelRequested()) {
            doneAtCancel = run.Done();
            run.Cancel();
            control.Publish(ProgressOf(run, doneAtCancel));
        }
        // One rename per slice: the check for a cancel costs nothing beside a rename,
        // and on a slow network folder a slice of many renames could take seconds.
        run.Advance(1);
        control.Publish(ProgressOf(run, doneAtCancel));
    }
}

}  // namespace korvel
