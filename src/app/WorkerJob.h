#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

#include "db/Database.h"
#include "ui/Dialogs.h"

class QLabel;
class QThread;
class QWidget;

namespace app {

class WorkerJob;

// What a job's body has on its worker thread. It never touches a control or
// the login connection: it reports through progress() and message(), which
// reach the user-interface thread as queued signals, in the order given.
class WorkerContext {
public:
    // The job's own database connection, opened with openWorkerConnection()
    // on first use and closed when the job ends; nullptr when it cannot be
    // opened.
    db::Connection* database();
    // Closes the connection before the job ends (a later database() opens a new one).
    void releaseDatabase();

    // A text for the page's progress label.
    void progress(const QString& text);
    // A text for a message box with the icon of kind.
    void message(const QString& text, ui::MessageKind kind = ui::MessageKind::Information);
    // True once the job was cancelled (取消, or the window closing); a long
    // job stops at the next row. A statement of the job's connection that is
    // waiting for the server then fails at once, whatever the network does,
    // and the connection is not opened again: a job that finds a failure
    // once cancelled ends as cancelled, not as failed. A job that finishes
    // its writes when cancelled (WorkerJob::finishWritesWhenCancelled) still
    // opens its connection until it is broken off.
    bool isCancelled() const;

private:
    friend class WorkerJob;
    friend class BreakOffAction;
    explicit WorkerContext(WorkerJob* job) : job_(job) {}
    WorkerJob* job_;
    db::ConnectionPtr connection_;
    bool connectionTried_ = false;
};

// While it lives, breaking its job off also runs action: on the thread that
// breaks the job off, or at once when the job was broken off already. For a
// wait of the job's that its database connection does not cover, such as a
// transfer to another server; action must be safe to run from any thread.
class BreakOffAction {
public:
    BreakOffAction(WorkerContext& context, std::function<void()> action);
    ~BreakOffAction();
    BreakOffAction(const BreakOffAction&) = delete;
    BreakOffAction& operator=(const BreakOffAction&) = delete;

private:
    WorkerJob* job_;
};

// A job on a worker thread of its own, started from a button handler that
// returns at once. The job object lives on the thread that started it and
// removes itself after finished() has been delivered there.
class WorkerJob : public QObject {
    Q_OBJECT
public:
    using Body = std::function<void(WorkerContext&)>;

    // Starts body on its own thread. Everything body needs from the page must
    // be copied into it before (paths, codes, rows).
    static WorkerJob* start(Body body);
    // As start(); connect is called with the job before its thread starts,
    // so that connections it makes see every text the job reports.
    static WorkerJob* start(Body body, const std::function<void(WorkerJob*)>& connect);
    // As start(), and shows the job's progress texts on label and its
    // messages in message boxes over page (ui::showMessage); either may be
    // gone by the time a text arrives.
    static WorkerJob* startForPage(QWidget* page, QLabel* label, Body body);

    ~WorkerJob() override;

    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    // For a job that writes (an upload): once started it ends with its
    // commit or rollback, so a cancel does not break off its statements.
    // Closing the window waits for it as long as kShutdownWaitMs, and only
    // then breaks it off (the server rolls back what it had not committed).
    // Called on the starting thread right after start().
    void finishWritesWhenCancelled() { breaksOff_.store(false); }
    // Breaks off the job's statements whatever it asked for (see above).
    void breakOff();
    bool isFinished() const;
    // Waits for the job's thread to end; false when msecs ran out first.
    bool wait(int msecs = -1);

signals:
    void progressReported(const QString& text);
    void messageReported(const QString& text, ui::MessageKind kind);
    // On the starting thread, after the body has returned and every text it
    // reported has been delivered.
    void finished();

private:
    explicit WorkerJob(Body body);
    void run();
    void onThreadFinished();

    friend class WorkerContext;
    friend class BreakOffAction;
    Body body_;
    // The login connection's write check when the job started: the job's
    // writes are the logged-in account's and confirm it the same way.
    db::WriteCheck writeCheck_;
    QThread* thread_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> breaksOff_{true};  // a cancel breaks off its statements
    bool brokenOff_ = false;  // under connectionLock_
    // The job's open connection, which cancel() interrupts from the
    // starting thread; set and cleared by the job's thread under the lock.
    std::mutex connectionLock_;
    db::Connection* connection_ = nullptr;
    std::function<void()> breakOffAction_;  // under connectionLock_; see BreakOffAction
};

// Shutdown of the main window: asks every running job to stop, and waits for
// them (msecs < 0: as long as it takes). False when a job was still running
// when the time ran out.
void cancelAllWorkerJobs();
bool waitForAllWorkerJobs(int msecs = -1);
int runningWorkerJobCount();
// How long closing the window waits for the jobs it cancelled: a cancelled
// job's statement is broken off at once, so this is only reached by an
// upload finishing its commit or a job stuck outside the database.
constexpr int kShutdownWaitMs = 5000;
// As the window does when it closes: cancels every job, waits for them as
// long as msecs, then breaks off the statements of the jobs left (uploads
// too) and gives them a moment more. False when a job still runs.
bool stopAllWorkerJobs(int msecs = kShutdownWaitMs);

}  // namespace app
