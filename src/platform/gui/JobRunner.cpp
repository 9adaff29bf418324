#include "platform/gui/JobRunner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int RefreshMs = 100;

// The job's progress: its step, a bar, and "Отмена".
class JobProgressWindow final : public QDialog {
public:
    JobProgressWindow(QWidget* parent, const QString& caption, JobContext& context)
        : QDialog(parent)
        , m_context(context)
    {
        setObjectName(JobRunner::progressName());
        setWindowTitle(caption);
        setModal(true);
        setMinimumWidth(460);
        m_step = new QLabel(this);
        m_step->setObjectName(QStringLiteral("Step_Label"));
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("Job_ProgressBar"));
        m_bar->setRange(0, 0);
        auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
        cancel->setObjectName(QStringLiteral("Cancel_But"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_step);
        layout->addWidget(m_bar);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        refresh();
    }

    void refresh()
    {
        if (m_context.isCancelled()) {
            m_step->setText(QStringLiteral("Отмена..."));
            return;
        }
        const JobContext::Progress progress = m_context.progress();
        m_step->setText(progress.step);
        // The bar counts in thousandths: totals beyond the int range stay exact enough.
        if (progress.total > 0) {
            m_bar->setRange(0, 1000);
            m_bar->setValue(static_cast<int>(std::min<qint64>(1000, progress.done * 1000 / progress.total)));
        }
    }

    // "Отмена", Escape or the window's close box: the job stops at its next row.
    void reject() override
    {
        m_context.cancel();
        refresh();
    }

private:
    JobContext& m_context;
    QLabel* m_step = nullptr;
    QProgressBar* m_bar = nullptr;
};

// While a job runs, the user's input goes to its progress window only (it is modal once shown;
// before, nothing else may start a second job or change what this one reads).
class InputHold final : public QObject {
public:
    explicit InputHold(const QWidget* allowed)
        : m_allowed(allowed)
    {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel: break;
        case QEvent::Close:
            // A close from the window system (not the program's own, as on a termination signal).
            if (event->spontaneous())
                break;
            return false;
        default: return false;
        }
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget && m_allowed && (widget == m_allowed || m_allowed->isAncestorOf(widget)))
            return false;
        if (event->type() == QEvent::Close)
            event->ignore();
        return widget != nullptr || event->type() == QEvent::Shortcut;
    }

private:
    const QWidget* m_allowed;
};

} // namespace

QString JobRunner::progressName()
{
    return QStringLiteral("JobProgress");
}

bool JobRunner::runErased(QWidget* parent, const QString& caption, const std::function<void(JobContext&)>& work)
{
    JobContext context;
    std::exception_ptr failure;
    bool cancelled = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(context);
        } catch (const JobCancelled&) {
            cancelled = true;
        } catch (...) {
            // A statement interrupted by the cancel fails with the engine's own error: that is
            // the cancel, not a failure to report.
            if (context.isCancelled())
                cancelled = true;
            else
                failure = std::current_exception();
        }
    }));
    thread->setObjectName(QStringLiteral("job"));

    JobProgressWindow window(parent, caption, context);
    const InputHold hold(&window);
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer refresh;
    refresh.setInterval(RefreshMs);
    QObject::connect(&refresh, &QTimer::timeout, &window, [&window] { window.refresh(); });
    QTimer showLater;
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, &window, [&window, &refresh] {
        window.refresh();
        window.show();
        refresh.start();
    });

    thread->start();
    showLater.start(ShowAfterMs);
    // Returns at once, or early, when the program's loops are ending (a termination signal).
    loop.exec();
    if (!thread->isFinished())
        context.cancel();
    thread->wait();
    showLater.stop();
    refresh.stop();
    window.hide();

    if (failure)
        std::rethrow_exception(failure);
    return !cancelled;
}
