#pragma once

#include "platform/JobContext.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

// Runs a long job on a worker thread while the window's event loop keeps running: the windows
// repaint, and a progress window (captioned caption, the job's step and a bar, an "Отмена"
// button) shows once the job has taken more than a moment. Until the job ends the user's input
// reaches only that progress window. Returns when the job has ended:
//   - done: its value;
//   - cancelled ("Отмена", a termination signal, the program's loops ending): std::nullopt;
//   - failed: the job's exception is thrown again here, on the window's thread, for the guarded
//     slot that called to report once.
// The job runs on another thread: it must not touch widgets or the program's data module (a
// job that reads the database opens its own attachment, WorkerAttachment).
class JobRunner {
public:
    // How long a job runs before its progress window shows.
    static constexpr int ShowAfterMs = 400;
    // The object name of the progress window (for tests).
    static QString progressName();

    template <typename Work>
    static auto run(QWidget* parent, const QString& caption, Work&& work)
        -> std::optional<std::invoke_result_t<Work&, JobContext&>>
    {
        using Result = std::invoke_result_t<Work&, JobContext&>;
        std::optional<Result> value;
        const bool done = runErased(parent, caption, [&](JobContext& context) { value.emplace(work(context)); });
        if (!done)
            return std::nullopt;
        return value;
    }

private:
    // True when the job ended with a value; false when it was cancelled; rethrows its failure.
    static bool runErased(QWidget* parent, const QString& caption, const std::function<void(JobContext&)>& work);
};
